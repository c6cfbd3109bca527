// Finds bands of whole rows that the new frame shows moved up or down
// against what the terminal shows now, so a scroll region can move them
// there instead of the rows being drawn again. The search's scratch lives
// in the object (kept by the renderer), not on the stack; a search
// allocates nothing and keeps nothing from one frame to the next.
#pragma once

#include <array>
#include <cstdint>

#include "screen_image.h"

namespace console::terminal {

// The farthest shift looked for.
inline constexpr int kMaxShift = kRows - 1;

// About what setting the region, scrolling, resetting the region and the
// background cost, with the cursor move that the reset makes necessary.
inline constexpr int kShiftOverheadBytes = 24;

// What the lines a scroll brings in show.
struct IncomingLines {
  enum Kind : std::uint8_t {
    RowsBackground,  // blanks in the background of the row each first shows (the pen set to it, xterm's BCE)
    Unknown,         // anything: a terminal wider than the screen leaves them in its default background
    Background,      // blanks in `background`, whatever the row (a BBS terminal's inserted lines, the pen black)
  };
  Kind kind = RowsBackground;
  std::uint32_t background = 0;
};

class BandSearch {
 public:
  // Up to `most` shifts into `shifts` that take the terminal from `shown`
  // towards `wanted`, each found on the screen as the ones before it leave
  // it, as long as each saves more than its overhead and at least two rows
  // differ; returns how many. `incoming`: what the lines a scroll brings
  // in show.
  int Find(const ScreenImage& shown, const ScreenImage& wanted, IncomingLines incoming, VerticalShift* shifts,
           int most);

 private:
  // What a row of the terminal holds: a row of the shown screen (row >= 0),
  // a blank line in `background` (kBlankLine) or an unknown one (kUnknownLine).
  static constexpr int kBlankLine = -1, kUnknownLine = -2;
  struct Source {
    int row;
    std::uint32_t background;
  };

  VerticalShift FindOne();
  void Apply(const VerticalShift& shift);
  int DifferingRows() const;
  const std::uint32_t* Wanted(int row) const { return wanted_->Keys(row); }
  int Cost(int row, const Source& source);
  int OwnBlankCost(int row);
  const std::uint32_t* LineKeys(const ShownCell& cell);

  const ScreenImage* shown_ = nullptr;
  const ScreenImage* wanted_ = nullptr;
  IncomingLines incoming_;
  // The terminal as the shifts found so far leave it.
  std::array<Source, kRows> source_{};
  RowHashes hashes_{};
  // The cost of drawing wanted row r over shown row s, worked out once a
  // search when bit s of known_[r] is set, however many bands ask for it.
  std::array<std::array<std::int32_t, kRows>, kRows> cost_{};
  std::array<std::uint32_t, kRows> known_{};
  // The keys of a line of one cell, kept for the few such lines a search
  // asks for (most rows share a background).
  static constexpr int kLines = 4;
  std::array<ShownCell, kLines> lineCells_{};
  std::array<std::array<std::uint32_t, kColumns>, kLines> lineKeys_{};
  int lines_ = 0;
};

}  // namespace console::terminal
