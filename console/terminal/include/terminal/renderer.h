// Shows the emulated display on a terminal: each frame sends only the
// cells that changed since the last one, with as few cursor-motion and
// colour sequences as it can (and scroll regions where bands of rows
// moved), wrapped in synchronized output and handed to the sink in one
// piece. The 80x25 screen sits at the terminal's top-left corner. No
// allocation per frame.
//
// A frame first compares display memory and the text colours with the
// last frame's and converts only the rows that changed, so a frame in
// which nothing changed costs next to nothing. Each cursor motion is
// built in every way it could be written and the cheapest is sent: its
// bytes, with a few more for each sequence and glyph in it, as each costs
// the terminal a dispatch or a cell (line feeds are never used: xterm does
// its event handling at each one).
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

  // What the terminal repeats on ESC [ n b (REP): tmux only ASCII.
  void SetRepeat(Repeat repeat) { repeat_ = repeat; }

  // The ANSI-BBS mode, for a BBS caller's terminal (CTerm and its kin):
  // code page 437 bytes, never UTF-8 (the glyphs below 20h and 7Fh, which
  // such a terminal may take as controls, as printable look-alikes); the
  // 16 colours as SGR 0, 1 (bold: a bright foreground), 5 (blink) and
  // 30-37/40-47; motion by CUP, CUU/CUD/CUF/CUB and BS; ED for a screen
  // drawn afresh, blanks otherwise as spaces (EL is not drawn by every
  // ANSI-BBS renderer). Nothing else: no synchronized output, scroll
  // regions, REP, erased characters or cursor styles. Line wrap is turned off (CSI ?7l)
  // with every screen drawn afresh, so the bottom-right cell never
  // scrolls; kAnsiBbsEnd turns it back on. Colours are the nearest of the
  // 16 (a bright background as its dark half), in the Ansi16 colour mode.
  void SetAnsiBbs(bool on);
  static constexpr std::string_view kAnsiBbsEnd = "\x1b[0m\x1b[?7h\x1b[?25h";

  // The palette mode, for a terminal that lets its 16 palette entries be
  // set (OSC 4): the PC's 16 colours are drawn through those entries, set
  // to the DAC's colours, so a DAC change (a fade) sends only the entries
  // that changed and no cell at all. Colours are exact in any colour mode.
  // Whoever turns it on gives the user's palette back at the end.
  void SetPaletteMode(bool on);

  // Where each row the last frame drew begins in its bytes, top to
  // bottom: a link that cannot take a whole frame in time may carry only
  // the rows before one of these (CutLastFrame).
  struct RowStart {
    std::uint32_t offset;
    std::uint8_t row;
  };
  const RowStart* lastFrameRows() const { return rowStarts_.data(); }
  int lastFrameRowCount() const { return rowStartCount_; }

  // The last frame reached the terminal only up to `offset`, one of its
  // rows' starts: what the terminal shows advances only by what it got,
  // so the rows drawn from there on (and the cursor and pen) count as
  // unknown and are drawn whole by the next frame.
  void CutLastFrame(std::size_t offset);

  // The bytes setting palette entry `ansi` (0-15) to `colour`; `out` holds
  // kPaletteSetSize. For a palette mode's restore, too.
  static constexpr std::size_t kPaletteSetSize = 32;
  static std::size_t FormatPaletteSet(int ansi, Rgb colour, char* out);

  // Worst case of one frame: every cell with a cursor move and a full SGR,
  // and all 16 palette entries.
  static constexpr std::size_t kBufferSize = kCellCount * 64 + 16 * kPaletteSetSize + 256;


 private:
  using Shown = ShownCell;
  // Cells name palette entries 0-15 in the palette mode.
  ColourMode CellMode() const { return paletteMode_ ? ColourMode::Ansi16 : mode_; }
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

  // What the terminal is known to show at the cursor: position and pen.
  struct Pen {
    int row = -1, column = -1;  // -1: not known
    std::uint32_t foreground = kUnknown, background = kUnknown;
    bool blink = false;
    bool bold = false;  // the ANSI-BBS mode's bright foreground
  };

  bool TakeDisplay(const Display& display);  // true when some row changed
  bool MendRow(const Display& display, int row);  // false: too many cells changed
  void SetChangedPaletteEntries();
  void ScrollMovedBands();
  void Scroll(const VerticalShift& shift);
  void DrawChangedRows();
  void DrawRowDiff(int row, Shown* sent);  // `sent`: that row of sent_, kept up to date
  void PlaceCursor(const Display& display);

  // Cursor motion.
  // `sent`: what the terminal shows in `row` (a relative move may write
  // over cells that already show what they should).
  void MoveTo(int row, int column, const Shown* sent);
  bool Rewritable(int row, int from, int to, const Shown* sent) const;

  // Colours.
  bool PenFits(const Shown& cell) const;
  void SetPen(const Shown& cell);
  void SetAnsiBbsPen(const Shown& cell);

  // Output.
  void Append(std::string_view text);
  void AppendNumber(int value);
  void AppendSequence(int number, char final);  // ESC [ n final; n omitted when 1
  void AppendGlyph(std::uint8_t glyph);
  int GlyphBytes(std::uint8_t glyph) const;

  ByteSink& sink_;
  ColourMode mode_;
  bool fullRedraw_ = true;
  bool widerTerminal_ = false;
  int shownRows_ = kRows;
  Repeat repeat_ = Repeat::None;
  bool paletteMode_ = false;
  bool ansiBbs_ = false;
  std::array<Rgb, 16> wantedPalette_{};     // PC colour n's entry, from the DAC
  std::array<Rgb, 16> sentPalette_{};
  bool paletteKnown_ = false;
  // Display memory and the text colours of the last frame; a row of
  // memory that moved keeps the cells it was shown as.
  std::array<Cell, kCellCount> lastCells_{};
  std::array<std::uint64_t, kRows> lastMemoryHash_{};
  bool haveMemoryHash_ = false;
  ShownScreen moved_{};
  std::array<DacColour, 16> lastTextDac_{};
  bool lastBlinkEnabled_ = true;
  ColourCodes codes_{};
  bool haveLast_ = false;
  // Rows whose wanted cells may differ from what the terminal shows.
  std::array<bool, kRows> dirty_{};
  bool anyDirty_ = false;
  // What the terminal shows: terminal row r is row sentRow_[r] of sent_,
  // so that a scroll moves rows by their numbers, not their cells.
  ShownScreen sent_{};
  std::array<std::uint8_t, kRows> sentRow_{};
  Shown* SentRow(int row) { return sent_.data() + sentRow_[row] * kColumns; }
  ShownScreen wanted_{};
  RowHashes sentHash_{}, wantedHash_{};
  // The cell keys of sent_ and wanted_ (and of moved_), for the band search.
  RowKeys sentKeys_{}, wantedKeys_{}, movedKeys_{};
  Pen pen_;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int cursorStyle_ = -1;    // DECSCUSR value sent
  std::array<char, kBufferSize> buffer_{};
  std::size_t size_ = 0;
  std::array<RowStart, kRows> rowStarts_{};
  int rowStartCount_ = 0;
};

}  // namespace console::terminal
