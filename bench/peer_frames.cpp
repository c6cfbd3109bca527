/*
 * Works out, ahead of any timing, what each recorded frame changes, so that the libraries need not
 * be handed whole screens. Each frame is turned into shown cells and compared with the one before,
 * giving one list of changes as it stands and, where a band of rows has moved, a second list of
 * what remains after a scroll. The frames must be taken in order, as each result assumes the
 * terminal shows the previous frame.
 */
#include "bench/peer_frames.h"

#include <cstring>

#include "console/cp437.h"

namespace bench {
namespace {

using namespace console::terminal;

bool SameMemoryRow(const console::Display& a, int rowA, const console::Display& b, int rowB) {
  return std::memcmp(a.cells.data() + rowA * console::kColumns, b.cells.data() + rowB * console::kColumns,
                     console::kColumns * sizeof(console::Cell)) == 0;
}

// The longest band of at least three rows that `now` shows moved from
// `before` by one distance, the rows it brings in included.
PeerScroll MovedBand(const console::Display& before, const console::Display& now) {
  // Left as it is when no band is long enough; the caller takes zero lines as no scroll.
  PeerScroll best;
  int bestRows = 2;
  for (int lines = -(console::kRows - 1); lines < console::kRows; ++lines) {
    if (lines == 0) continue;
    int run = 0;
    // One step past the last row, where nothing counts as moved, closes a run that reaches the
    // bottom.
    for (int row = 0; row <= console::kRows; ++row) {
      const int from = row + lines;
      // A row that also equals its own former self does not count, so unchanged rows, such as
      // blank ones, break a run instead of passing for moved.
      const bool moved = row < console::kRows && from >= 0 && from < console::kRows &&
                         SameMemoryRow(now, row, before, from) && !SameMemoryRow(now, row, before, row);
      if (moved) {
        ++run;
        continue;
      }
      if (run > bestRows) {
        bestRows = run;
        const int first = row - run, last = row - 1;  // the moved rows
        best = lines > 0 ? PeerScroll{first, last + lines, lines} : PeerScroll{first + lines, last, lines};
      }
      run = 0;
    }
  }
  return best;
}

PeerCell CellAt(const console::Display& d, const ShownScreen& shown, const ColourCodes& codes, int i) {
  // The colours come from the attribute in screen memory, the glyph and blink from the shown cell.
  const TextColours colours = DecodeAttribute(d.cells[i].attribute, d.blinkEnabled);
  return {static_cast<std::uint16_t>(i / console::kColumns), static_cast<std::uint16_t>(i % console::kColumns),
          console::kCp437ToUnicode[shown[i].glyph], codes[static_cast<std::size_t>(colours.foreground)],
          codes[static_cast<std::size_t>(colours.background)], shown[i].blink};
}

// `screen` as the terminal shows it once `scroll` has moved its band; the
// lines brought in are known to show nothing (they are drawn whole).
void Shift(ShownScreen& screen, const PeerScroll& scroll) {
  // The copy is needed when lines is negative: with -2, row 3 reads row 1, which has been
  // overwritten by then.
  const ShownScreen before = screen;
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.lines;
    for (int column = 0; column < console::kColumns; ++column)
      screen[row * console::kColumns + column] = from >= scroll.top && from <= scroll.bottom
                                                     ? before[from * console::kColumns + column]
                                                     : ShownCell{0xFFFFFFFF, 0xFFFFFFFF, 0, false};
  }
}

}  // namespace

std::vector<PeerFrame> PeerFrames(const std::vector<console::Display>& frames, ColourMode mode) {
  std::vector<PeerFrame> out;
  out.reserve(frames.size());
  ShownScreen before{}, now{}, shifted{};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const console::Display& d = frames[f];
    // Made anew for each frame, since the palette may change while the cells stay the same; such
    // cells then count as changed.
    const ColourCodes codes = TextColourCodes(d.dac, mode);
    ShowCells(d, codes, 0, console::kCellCount, now);
    PeerFrame frame;
    for (int i = 0; i < console::kCellCount; ++i)
      if (f == 0 || !(now[i] == before[i])) frame.changed.push_back(CellAt(d, now, codes, i));
    // The band is sought in screen memory, but the cells left over are compared as shown, so a
    // colour change during a scroll is still listed.
    if (f > 0) frame.scroll = MovedBand(frames[f - 1], d);
    if (frame.scroll.lines != 0) {
      shifted = before;
      Shift(shifted, frame.scroll);
      for (int i = 0; i < console::kCellCount; ++i)
        if (!(now[i] == shifted[i])) frame.changedAfterScroll.push_back(CellAt(d, now, codes, i));
    }
    const bool inside = d.cursorRow >= 0 && d.cursorRow < console::kRows && d.cursorColumn >= 0 &&
                        d.cursorColumn < console::kColumns;
    // A cursor outside the screen counts as hidden; its position is passed on unclamped, so it may
    // be used only when visible.
    frame.cursorVisible = inside && !console::CursorHidden(d.cursorShape);
    frame.cursorRow = d.cursorRow;
    frame.cursorColumn = d.cursorColumn;
    out.push_back(std::move(frame));
    before = now;
  }
  return out;
}

}  // namespace bench
