// The fewest bytes any renderer could send: the UTF-8 bytes of the cells
// whose look changed, with no cursor motion and no colour sequences.
#pragma once

#include <cstdint>

#include "bench/shown_frame.h"

namespace bench {

// `before` null: the terminal's content is unknown, every cell counts.
std::uint64_t LowerBoundBytes(const ShownFrame* before, const ShownFrame& after);

}  // namespace bench
