// The keys the menu system and the article viewer tell apart.
#pragma once

#include <cstdint>

#include "console/pc.h"

namespace reader {

enum class MenuKey : std::uint8_t { Left, Right, Up, Down, Enter, Esc, Other };

// Blocks until a key arrives. Only the four arrows count as extended keys;
// a plain H, K, M or P is Other.
MenuKey ReadMenuKey(console::Pc& pc);

enum class ViewerKey : std::uint8_t { Up, Down, PageUp, PageDown, Leave };

// Blocks until one of the viewer's keys arrives; every other key is
// dropped. The arrows and page keys count only as extended keys; Esc and
// Enter both leave.
ViewerKey ReadViewerKey(console::Pc& pc);

// How far a scrolling key moves the top line.
int ScrollStep(ViewerKey key);

}  // namespace reader
