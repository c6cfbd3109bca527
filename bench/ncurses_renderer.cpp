/*
 * Hands ncurses every cell of every frame and leaves the finding of changes to it. Conversion of
 * colours and the making of pairs happen inside Frame, so a frame with new colour combinations
 * carries that cost too. Frame does not select its screen: it relies on the one the constructor
 * made still being current.
 */
#include "bench/ncurses_renderer.h"

#include <cstdio>
#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "console/cp437.h"

namespace bench {

NcursesRenderer::NcursesRenderer(ColourMode mode)
    : mode_(mode), screen_("xterm-256color", console::kRows, console::kColumns), pairs_(256 * 256, 0) {}

int NcursesRenderer::TerminalColour(std::uint32_t code) const {
  using namespace console::terminal;
  switch (mode_) {
    case ColourMode::TrueColour:
      // The code is split into bytes, red highest: 123456h gives 12h, 34h and 56h.
      return Nearest256(Rgb{static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 8),
                            static_cast<std::uint8_t>(code)});
    case ColourMode::Palette256: return static_cast<int>(code);
    case ColourMode::Ansi16: return PcToAnsi(static_cast<int>(code));
  }
  return 0;
}

int NcursesRenderer::PairFor(int foreground, int background) {
  // Colours are 0-255, so the index stays inside the 65,536 entries: 15 on 1 is entry 3841.
  int& pair = pairs_[static_cast<std::size_t>(foreground * 256 + background)];
  if (pair == 0) {
    pair = nextPair_++;
    init_extended_pair(pair, foreground, background);
  }
  return pair;
}

void NcursesRenderer::Frame(const console::Display& display) {
  const ShownFrame frame = Show(display, mode_);
  for (int i = 0; i < console::kCellCount; ++i) {
    const ShownCell& cell = frame.cells[i];
    int pair = PairFor(TerminalColour(cell.foreground), TerminalColour(cell.background));
    wchar_t text[2] = {static_cast<wchar_t>(console::kCp437ToUnicode[cell.glyph]), 0};
    cchar_t c;
    setcchar(&c, text, cell.blink ? A_BLINK : A_NORMAL, 0, &pair);
    mvadd_wch(i / console::kColumns, i % console::kColumns, &c);  // the last cell reports ERR; it is set
  }
  const int visible = console::CursorHidden(display.cursorShape) ? 0 : 1;
  // cursorVisible_ starts at -1, so the first frame calls curs_set whatever the shape.
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
  }
  // This follows the cells because each mvadd_wch moves the cursor; a hidden cursor is left where
  // the last one put it.
  if (visible) move(display.cursorRow, display.cursorColumn);
  refresh();
  screen_.Flush();
}

std::uint64_t NcursesRenderer::Drain(console::terminal::ByteSink* tap) { return screen_.Drain(nullptr, tap); }

}  // namespace bench
