/*
 * Prepare turns the changed cells into finished chtypes and Frame only puts them and refreshes, so
 * pair lookups stay outside the timed part. Frame needs its own Prepare just before it, which also
 * makes this screen the current one for the curses calls.
 */
#include "bench/ncurses_ansi.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "console/cp437.h"

namespace bench {

NcursesAnsi::NcursesAnsi(const char* term, int rows, int columns) : screen_(term, rows, columns) {
  if (!screen_.ok()) return;
  screen_.MakeCurrent();
  use_legacy_coding(2);  // bytes 80h-FFh are glyphs, as the code page has them
}

int NcursesAnsi::PairFor(int foreground, int background) {
  // Both colours are 0-7 here: 7 on 1 has the key 57. A new entry is 0, which means no pair yet,
  // as numbering starts at 1.
  int& pair = pairs_[foreground << 3 | background];
  if (pair == 0) {
    pair = nextPair_++;
    init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
  }
  return pair;
}

void NcursesAnsi::Prepare(const PeerFrame& frame) {
  screen_.MakeCurrent();
  puts_.clear();
  for (const PeerCell& c : frame.changed) {
    const int foreground = static_cast<int>(LibraryColour(ColourMode::Ansi16, c.foreground));
    const int background = static_cast<int>(LibraryColour(ColourMode::Ansi16, c.background));
    const std::uint8_t byte = console::UnicodeToCp437(c.glyph).value_or('?');
    // The pair takes the low three bits and bit 3 of the foreground becomes bold: 12 is colour 4
    // with A_BOLD. A bright background loses its bit 3.
    chtype character = byte | COLOR_PAIR(PairFor(foreground & 7, background & 7));
    if (foreground & 8) character |= A_BOLD;
    if (c.blink) character |= A_BLINK;
    puts_.push_back({c.row, c.column, character});
  }
  cursor_ = {frame.cursorVisible, frame.cursorRow, frame.cursorColumn};
}

void NcursesAnsi::Frame() {
  for (const Put& p : puts_) mvaddch(p.row, p.column, static_cast<chtype>(p.character));
  screen_.EndFrame(cursor_);
}

}  // namespace bench
