// The keys the article viewer reacts to; every other key is dropped.
#pragma once

#include <cstdint>

#include "console/pc.h"

namespace reader {

enum class ViewerKey : std::uint8_t { Up, Down, PageUp, PageDown, Leave };

// Blocks until one of the viewer's keys arrives. The arrows and page keys
// count only as extended keys; Esc and Enter both leave.
ViewerKey ReadViewerKey(console::Pc& pc);

// How far a scrolling key moves the top line.
int ScrollStep(ViewerKey key);

}  // namespace reader
