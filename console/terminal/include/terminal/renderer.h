// Shows the emulated display on a terminal: each frame sends only the
// cells that changed since the last one, with as few cursor-motion and
// colour sequences as it can (and scroll regions where bands of rows
// moved), wrapped in synchronized output and handed to the sink in one
// piece. The 80x25 screen sits at the terminal's top-left corner. No
// allocation per frame (its state is made once, with the renderer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/cell.h"
#include "terminal/byte_sink.h"
#include "terminal/colour.h"

namespace console::terminal {

class Renderer {
 public:
  Renderer(ByteSink& sink, ColourMode mode);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Sends what differs from the last frame; sends nothing at all when
  // nothing does.
  void Frame(const Display& display);

  // The terminal's content is unknown (after a resume, a resize, a
  // notice): the next frame clears it and draws everything.
  void Invalidate();

  ColourMode mode() const;

  // A scroll region spans the terminal's whole width: on a terminal wider
  // than the screen, lines scrolled in are left in the terminal's default
  // background (and drawn again) so the margin beside the screen stays as
  // it was.
  void SetTerminalColumns(int columns);

  // A terminal with fewer rows than the screen (the 24-row view): rows
  // below its last are never drawn, and no scroll region is set, as one
  // could reach past the terminal's bottom.
  void SetTerminalRows(int rows);

  // What the terminal repeats on ESC [ n b (REP): tmux only ASCII.
  void SetRepeat(Repeat repeat);

  // The ANSI-BBS mode, for a BBS caller's terminal (CTerm and its kin), on
  // a renderer made for ColourMode::Ansi16: code page 437 bytes, never
  // UTF-8; the 16 colours as SGR 0/1/5/30-37/40-47 (bold for a bright
  // foreground, a bright background in its dark half); motion by CUP,
  // CUU/CUD/CUF/CUB and BS; ED; bands of rows moved by DL and IL (with
  // their count). No synchronized output, scroll regions,
  // REP, erased characters, cursor shapes or palette. Line wrap goes off
  // with every screen drawn afresh; kAnsiBbsEnd gives it back at the end.
  void SetAnsiBbs();
  static constexpr std::string_view kAnsiBbsEnd = "\x1b[0m\x1b[?7h\x1b[?25h";

  // Where each row the last frame drew begins in its bytes, top to
  // bottom: a link that cannot take a whole frame in time may carry only
  // the rows before one of these (CutLastFrame).
  struct RowStart {
    std::uint32_t offset;
    std::uint8_t row;
  };
  const RowStart* lastFrameRows() const;
  int lastFrameRowCount() const;

  // The last frame reached the terminal only up to `offset`, one of its
  // rows' starts: what the terminal shows advances only by what it got,
  // so the rows drawn from there on show what they showed before the
  // frame (the next frame draws them), and the cursor and pen count as
  // unknown.
  void CutLastFrame(std::size_t offset);
  // What a frame cut short (CutLastFrame) ends with: the pen back to the
  // terminal's default and the end of its synchronized update.
  std::string_view CutFrameEnd() const;

  // The palette mode, for a terminal that lets its 16 palette entries be
  // set (OSC 4): the PC's 16 colours are drawn through those entries, set
  // to the DAC's colours, so a DAC change (a fade) sends only the entries
  // that changed and no cell at all. Colours are exact in any colour mode.
  // Whoever turns it on gives the user's palette back at the end.
  void SetPaletteMode(bool on);

  // The bytes setting palette entry `ansi` (0-15) to `colour`; `out` holds
  // kPaletteSetSize. For a palette mode's restore, too.
  static constexpr std::size_t kPaletteSetSize = 32;
  static std::size_t FormatPaletteSet(int ansi, Rgb colour, char* out);

  // Worst case of one frame: every cell with a cursor move and a full SGR,
  // and all 16 palette entries.
  static constexpr std::size_t kBufferSize = kCellCount * 64 + 16 * kPaletteSetSize + 256;

 private:
  struct State;
  ByteSink& sink_;
  std::unique_ptr<State> state_;
};

}  // namespace console::terminal
