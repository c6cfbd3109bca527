#include "bench/lower_bound.h"

namespace bench {

std::uint64_t LowerBoundBytes(const ShownFrame* before, const ShownFrame& after) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < console::kCellCount; ++i) {
    const ShownCell& cell = after.cells[i];
    if (before != nullptr && before->cells[i] == cell) continue;
    bytes += static_cast<std::uint64_t>(GlyphBytes(cell.glyph));
  }
  return bytes;
}

}  // namespace bench
