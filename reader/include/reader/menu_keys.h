// The keys the menu system tells apart.
#pragma once

#include <cstdint>

#include "console/pc.h"

namespace reader {

enum class MenuKey : std::uint8_t { Left, Right, Up, Down, Enter, Esc, Other };

// Blocks until a key arrives. Only the four arrows count as extended keys;
// a plain H, K, M or P is Other.
MenuKey ReadMenuKey(console::Pc& pc);

}  // namespace reader
