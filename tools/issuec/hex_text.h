// A byte as the fault messages show it: "1Bh".
#pragma once

#include <cstdio>
#include <string>

namespace issuec {

inline std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

}  // namespace issuec
