// Shows the emulated display on a terminal: each frame sends only the
// cells that changed since the last one, with as few cursor-motion and
// colour sequences as it can (and a scroll region where rows moved),
// wrapped in synchronized output and handed to the sink in one piece. The
// 80x25 screen sits at the terminal's top-left corner. No allocation per
// frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cell.h"
#include "terminal/byte_sink.h"
#include "terminal/colour.h"
#include "terminal/scroll_detect.h"
#include "terminal/shown_cell.h"

namespace console::terminal {

class Renderer {
 public:
  Renderer(ByteSink& sink, ColourMode mode);

  // Sends what differs from the last frame; sends nothing at all when
  // nothing does.
  void Frame(const Display& display);

  // The terminal's content is unknown (after a resume, a resize, a
  // notice): the next frame clears it and draws everything.
  void Invalidate();

  ColourMode mode() const { return mode_; }

  // A scroll region spans the terminal's whole width: on a terminal wider
  // than the screen, lines scrolled in are left in the terminal's default
  // background (and drawn again) so the margin beside the screen stays as
  // it was.
  void SetTerminalColumns(int columns) { widerTerminal_ = columns > kColumns; }

  // A terminal with fewer rows than the screen (the 24-row view): rows
  // below its last are never drawn, and no scroll region is set, as one
  // could reach past the terminal's bottom.
  void SetTerminalRows(int rows) { shownRows_ = rows < kRows ? rows : kRows; }

  // Worst case of one frame: every cell with a cursor move and a full SGR.
  static constexpr std::size_t kBufferSize = kCellCount * 64 + 256;

 private:
  using Shown = ShownCell;
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

  void Want(const Display& display);
  void ScrollMovedRows();
  void DrawCells();
  void PlaceCursor(const Display& display);

  // Cursor motion.
  void MoveTo(int row, int column);
  int RewriteCost(int row, int from, int to) const;  // -1: not possible
  void Rewrite(int row, int from, int to);

  // Colours.
  bool PenFits(const Shown& cell) const;
  void SetPen(const Shown& cell);
  void AppendColour(bool foreground, std::uint32_t code);

  // Output.
  void Append(std::string_view text);
  void AppendNumber(int value);
  void AppendGlyph(std::uint8_t glyph);

  ByteSink& sink_;
  ColourMode mode_;
  bool fullRedraw_ = true;
  ShownScreen sent_{};
  ShownScreen wanted_{};
  // What the terminal is known to be in (-1 / kUnknown: not known).
  int row_ = -1, column_ = -1;
  std::uint32_t penForeground_ = kUnknown, penBackground_ = kUnknown;
  bool widerTerminal_ = false;
  int shownRows_ = kRows;
  bool penBlink_ = false;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;    // DECSCUSR value sent
  std::array<char, kBufferSize> buffer_{};
  std::size_t size_ = 0;
};

}  // namespace console::terminal
