// Bytes and colours as the fault messages show them: "1Bh", "C4h ─",
// "ESC[0;1;37;47m".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace issuec {

inline std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02Xh", value);
  return text;
}

// Code page 437 bytes as UTF-8 (the glyphs' code points, all below U+10000).
inline std::string Utf8Of(std::string_view cp437) {
  std::string utf8;
  for (char byte : cp437) {
    const char32_t c = console::kCp437ToUnicode[static_cast<std::uint8_t>(byte)];
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// A code page 437 byte with its glyph, in UTF-8.
inline std::string Glyph(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  return Hex(byte) + " " + (byte == ' ' ? "(blank)" : Utf8Of(std::string_view(&c, 1)));
}

// The SGR sequence an editor writes for a PC attribute (bits 0-3 the
// foreground, 4-6 the background).
inline std::string SgrOf(int attribute) {
  constexpr int kPcToAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string sgr = "ESC[0;";
  if (attribute & 0x08) sgr += "1;";
  return sgr + std::to_string(30 + kPcToAnsi[attribute & 7]) + ";" +
         std::to_string(40 + kPcToAnsi[attribute >> 4 & 7]) + "m";
}

}  // namespace issuec

namespace issuec {

// "1 character", "3 characters".
inline std::string Counted(long n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace issuec
