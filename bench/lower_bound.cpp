#include "bench/lower_bound.h"

#include <array>

#include "console/cp437.h"

namespace bench {

std::uint64_t LowerBoundBytes(const ShownFrame* before, const ShownFrame& after) {
  std::uint64_t bytes = 0;
  for (int i = 0; i < console::kCellCount; ++i) {
    const ShownCell& cell = after.cells[i];
    if (before != nullptr && before->cells[i] == cell) continue;
    bytes += static_cast<std::uint64_t>(console::Cp437Utf8Length(cell.glyph));
  }
  return bytes;
}

namespace {

constexpr std::uint64_t kScrollCost = 15;  // ESC[t;br ESC[nS ESC[r

std::uint64_t RowDiffBytes(const ShownFrame& before, int beforeRow, const ShownFrame& after, int afterRow) {
  std::uint64_t bytes = 0;
  for (int column = 0; column < console::kColumns; ++column) {
    const ShownCell& cell = after.cells[afterRow * console::kColumns + column];
    if (before.cells[beforeRow * console::kColumns + column] == cell) continue;
    bytes += static_cast<std::uint64_t>(console::Cp437Utf8Length(cell.glyph));
  }
  return bytes;
}

}  // namespace

std::uint64_t LowerBoundWithScrollBytes(const ShownFrame* before, const ShownFrame& after) {
  if (before == nullptr) return LowerBoundBytes(nullptr, after);
  std::array<std::uint64_t, console::kRows> direct{};
  std::uint64_t best = 0;
  for (int row = 0; row < console::kRows; ++row) best += direct[row] = RowDiffBytes(*before, row, after, row);
  for (int shift = 1 - console::kRows; shift < console::kRows; ++shift) {
    if (shift == 0) continue;
    std::uint64_t total = kScrollCost;
    for (int row = 0; row < console::kRows && total < best; ++row) {
      const int from = row + shift;
      std::uint64_t cost = direct[row];
      if (from >= 0 && from < console::kRows && cost > 0) {
        const std::uint64_t shifted = RowDiffBytes(*before, from, after, row);
        if (shifted < cost) cost = shifted;
      }
      total += cost;
    }
    if (total < best) best = total;
  }
  return best;
}

}  // namespace bench
