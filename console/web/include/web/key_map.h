// The page's keyboard events as the DOS bytes a PC keyboard gives.
// Pure, so that every key is tested natively.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace console::web {

// A keydown as the browser reports it: KeyboardEvent.key (UTF-8) and the
// modifiers held.
struct KeyPress {
  std::string_view key;
  bool shift = false, ctrl = false, alt = false, meta = false;
};

struct DosKey {
  enum class Kind { None, Bytes, Break };
  Kind kind = Kind::None;  // None: not a PC key; the browser keeps it
  std::array<std::uint8_t, 2> bytes{};
  int count = 0;
};

DosKey MapKey(const KeyPress& press);

}  // namespace console::web
