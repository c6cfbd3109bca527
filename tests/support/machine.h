// A Pc on a scripted backend, and ways to read its screen back.
#pragma once

#include <string>
#include <string_view>

#include "console/pc.h"
#include "headless/scripted_backend.h"

namespace console_test {

inline std::string RowText(const console::Display& display, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(display.At(row, column + i).character));
  return text;
}

inline const std::uint8_t* Bytes(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

struct Machine {
  explicit Machine(std::string_view keys = {}, console::ScriptedOptions options = {})
      : backend(keys, options), pc(backend) {}
  const console::Display& display() const { return pc.display(); }
  void Write(int row, int column, std::string_view text, console::Attribute attribute = 0x07) {
    pc.WriteString(row, column, Bytes(text), static_cast<int>(text.size()), attribute);
  }
  // Every cell a letter of its row, so moved rows can be told apart.
  void FillRowsWithLetters(console::Attribute attribute = 0x07) {
    for (int row = 0; row < console::kRows; ++row) {
      Write(row, 0, std::string(console::kColumns, static_cast<char>('A' + row)), attribute);
    }
  }

  console::ScriptedBackend backend;
  console::Pc pc;
};

}  // namespace console_test
