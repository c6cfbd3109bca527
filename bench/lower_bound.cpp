/*
 * Computes lower limits for the bytes that turn one shown frame into the next. The simpler two add
 * up the glyphs of changed cells, one of them also trying a single shift of rows. The text floor
 * prices each row against a blank line and the rows of the frame before, and keeps the cheapest
 * source. ColourFloor adds colour sequences for the cells which that same choice leaves to draw;
 * it carries pen state, so one object must get its frames in order.
 */
#include "bench/lower_bound.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "terminal/decimal.h"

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

// For example, ESC[10;24r takes 8 bytes, ESC[3S takes 4 and ESC[r takes 3.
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
  // Starts from the cost without a scroll, which a shift must beat with its 15 bytes included.
  for (int row = 0; row < console::kRows; ++row) best += direct[row] = RowDiffBytes(*before, row, after, row);
  // The shift is the distance from a row to its source, so a positive one moves content up. The
  // range covers each distance that still leaves at least one row with a source.
  for (int shift = 1 - console::kRows; shift < console::kRows; ++shift) {
    if (shift == 0) continue;
    std::uint64_t total = kScrollCost;
    // The total only grows, so a shift that has reached the best so far is given up early.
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

namespace {

// ESC, the bracket and the final letter make 3 bytes, plus the digits: 12 gives 5.
std::uint64_t Sequence(int number) { return 3 + static_cast<std::uint64_t>(console::terminal::DecimalDigits(static_cast<unsigned>(number))); }

// One row of `after` drawn over `from` (null: a blank line, where every
// blank is free whatever its background).
std::uint64_t FloorRowBytes(const ShownCell* from, const ShownCell* after) {
  using console::kColumns;
  auto unchanged = [&](int c) {
    return from != nullptr ? from[c] == after[c] : after[c].glyph == console::terminal::kBlankGlyph;
  };
  std::uint64_t bytes = 0;
  for (int c = 0; c < kColumns;) {
    if (unchanged(c)) {
      ++c;
      continue;
    }
    const std::uint8_t glyph = after[c].glyph;
    // A run ends at an unchanged cell or another glyph; a change of colour does not split it.
    int end = c + 1;
    while (end < kColumns && !unchanged(end) && after[end].glyph == glyph) ++end;
    const int run = end - c;
    const auto length = static_cast<std::uint64_t>(console::Cp437Utf8Length(glyph));
    std::uint64_t cost = length * static_cast<std::uint64_t>(run);
    // Ten equal one-byte glyphs cost 10 bytes written out, but 1 + 4 with a repeat of 9. A single
    // glyph has nothing to repeat.
    if (run > 1) cost = std::min(cost, length + Sequence(run - 1));
    if (glyph == console::terminal::kBlankGlyph) {
      cost = std::min(cost, Sequence(run));
      // ESC [ K needs no count, so a blank run reaching the row's end costs at most 3 bytes.
      if (end == kColumns) cost = std::min<std::uint64_t>(cost, 3);
    }
    bytes += cost;
    c = end;
  }
  return bytes;
}

// What the text floor takes each row from: a row of the frame before, or
// (null) a blank line; and its bytes.
struct FloorChoice {
  std::array<const ShownCell*, console::kRows> from{};
  std::uint64_t bytes = 0;
};

FloorChoice ChooseFloor(const ShownFrame* before, const ShownFrame& after) {
  using console::kColumns;
  using console::kRows;
  // A null source means a blank line. In kept, a row gets a source only when that is strictly
  // cheaper than blank, so ties stay blank.
  FloorChoice kept, fromBlank;
  fromBlank.bytes = 4;  // ESC [ 2 J, then every row from blank
  for (int row = 0; row < kRows; ++row) {
    const ShownCell* want = after.cells.data() + row * kColumns;
    const std::uint64_t blank = FloorRowBytes(nullptr, want);
    fromBlank.bytes += blank;
    std::uint64_t best = blank;
    if (before != nullptr)
      for (int from = 0; from < kRows && best > 0; ++from) {
        const ShownCell* source = before->cells.data() + from * kColumns;
        const std::uint64_t bytes = FloorRowBytes(source, want);
        if (bytes < best) {
          best = bytes;
          kept.from[row] = source;
        }
      }
    kept.bytes += best;
  }
  // Without a frame before, the screen's content is unknown and the 4 bytes for clearing it must
  // be paid, although kept would look cheaper.
  return before == nullptr || fromBlank.bytes <= kept.bytes ? fromBlank : kept;
}

}  // namespace

std::uint64_t TextFloorBytes(const ShownFrame* before, const ShownFrame& after) {
  return ChooseFloor(before, after).bytes;
}

std::uint64_t ColourFloor::FrameBytes(const ShownFrame* before, const ShownFrame& after) {
  using console::terminal::FormatColour;
  using console::terminal::InkFree;
  const FloorChoice choice = ChooseFloor(before, after);
  std::uint64_t sgr = 0;
  // Room for FormatColour to write in; only the lengths it returns are used.
  char text[32];
  for (int row = 0; row < console::kRows; ++row) {
    const ShownCell* from = choice.from[static_cast<std::size_t>(row)];
    for (int column = 0; column < console::kColumns; ++column) {
      const ShownCell& cell = after.cells[static_cast<std::size_t>(row * console::kColumns + column)];
      // What the floor leaves as it is: an unchanged cell, a blank on a
      // blank line.
      if (from != nullptr ? from[column] == cell : cell.glyph == console::terminal::kBlankGlyph) continue;
      const bool ink = !InkFree(cell.glyph);
      std::uint64_t parameters = 0;
      int count = 0;
      auto add = [&](std::uint64_t length) {
        parameters += length;
        ++count;
      };
      if (!backgroundKnown_ || cell.background != background_) add(FormatColour(mode_, false, cell.background, text));
      if (ink && (!inkKnown_ || cell.foreground != foreground_)) add(FormatColour(mode_, true, cell.foreground, text));
      if (ink && (!inkKnown_ || cell.blink != blink_)) add(cell.blink ? 1 : 2);  // 5 or 25
      // A background and a foreground of 2 bytes each give 3 + 4 + 1 = 8, as in ESC[44;37m.
      if (count > 0) sgr += 3 + parameters + static_cast<std::uint64_t>(count - 1);  // ESC [ p;p m
      backgroundKnown_ = true;
      background_ = cell.background;
      if (ink) {  // a blank sets no foreground
        // Foreground and blink become known together, at the first cell with ink; until then
        // blanks leave them unknown and only the background is tracked.
        inkKnown_ = true;
        foreground_ = cell.foreground;
        blink_ = cell.blink;
      }
    }
  }
  return choice.bytes + sgr;
}

}  // namespace bench
