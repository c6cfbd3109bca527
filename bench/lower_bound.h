// The fewest bytes any renderer could send: the UTF-8 bytes of the cells
// whose look changed, with no cursor motion and no colour sequences.
#pragma once

#include <cstdint>

#include "bench/shown_frame.h"

namespace bench {

// `before` null: the terminal's content is unknown, every cell counts.
std::uint64_t LowerBoundBytes(const ShownFrame* before, const ShownFrame& after);

// The same when the terminal may also scroll: each frame may shift rows by
// one distance (a scroll region and a scroll, counted as 15 bytes), and a
// row then costs what differs from the row it was shifted from, if that is
// less. Optimistic: any set of rows may shift together.
std::uint64_t LowerBoundWithScrollBytes(const ShownFrame* before, const ShownFrame& after);

// The text floor: what the text of a frame needs at the least when the
// terminal may also scroll any number of bands (each row may take its
// content from any row of the frame before, or be a line scrolled in
// blank, for free), erase (a run of changed blanks costs ESC [ n X, or
// ESC [ K up to the row's end, or ESC [ 2 J for the whole screen) and
// repeat (a run of one changed glyph costs the glyph and ESC [ n b). Colour,
// cursor motion and the scroll sequences themselves come on top.
std::uint64_t TextFloorBytes(const ShownFrame* before, const ShownFrame& after);

// The floor with colour: the text floor, and the least SGR bytes drawing
// the cells it draws left to right, top to bottom, would take: each time
// the next cell to draw looks unlike the pen, one ESC [ ... m that sets
// only what differs (the background; the foreground and blink on a cell
// with ink), each by its shortest parameter in the colour mode. The pen
// goes on from one frame to the next, as a renderer's does; before the
// first frame it is unknown. Cursor motion and the scroll sequences come
// on top.
class ColourFloor {
 public:
  explicit ColourFloor(ColourMode mode) : mode_(mode) {}
  std::uint64_t FrameBytes(const ShownFrame* before, const ShownFrame& after);

 private:
  ColourMode mode_;
  bool backgroundKnown_ = false, inkKnown_ = false;
  std::uint32_t foreground_ = 0, background_ = 0;
  bool blink_ = false;
};

}  // namespace bench
