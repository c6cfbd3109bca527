// The keys that take the menu system from where it stands to an entry's
// viewer, the fewest a visitor could press: what the web edition plays when
// a visitor follows an entry's address.
#pragma once

#include <array>
#include <cstdint>

#include "reader/keys.h"
#include "reader/reader_state.h"

namespace reader {

struct KeyRoute {
  std::array<MenuKey, 16> keys{};
  int count = 0;
};

// From `from` (one of the 17 states) to the viewer of entry `entryNumber`
// (1-13): the last key is the Enter that opens it. Found on the transition
// table; where two routes are as short, the one moving right comes first.
KeyRoute RouteToEntry(ReaderState from, int entryNumber);

// A menu key as the keyboard delivers it: Left, Right, Up and Down as a zero
// byte and their scan code, Enter and Esc as one byte; Other has none.
struct KeyBytes {
  std::array<std::uint8_t, 2> bytes{};
  int count = 0;
};
KeyBytes BytesOf(MenuKey key);

}  // namespace reader
