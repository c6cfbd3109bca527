/*
 * Splits a frame into untimed and timed work: Prepare resolves each changed cell to a colour pair
 * and Frame builds the wide characters, places them and ends the frame. The pairs last as long as
 * the object, so a colour combination is set up once. Prepare comes before each Frame, since it
 * also selects the screen that curses acts on.
 */
#include "bench/ncurses_best.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace bench {
namespace {

// xterm-direct sends colours 0-7 as palette entries (SGR 30-37): the
// near-blacks 000001h-000007h are handed over as 000008h.
std::uint32_t DirectColour(std::uint32_t rgb) { return rgb >= 1 && rgb <= 7 ? 8 : rgb; }

}  // namespace

NcursesBest::NcursesBest(ColourMode mode, int rows, int columns)
    : mode_(mode), screen_(mode == ColourMode::TrueColour ? "xterm-direct" : "xterm-256color", rows, columns) {}

int NcursesBest::PairFor(std::uint32_t foreground, std::uint32_t background) {
  std::uint32_t f = LibraryColour(mode_, foreground), b = LibraryColour(mode_, background);
  if (mode_ == ColourMode::TrueColour) {
    f = DirectColour(f);
    b = DirectColour(b);
  }
  // The foreground fills the upper 32 bits, so no two combinations share a key. The near-blacks
  // are mapped before this, so 000001h and 000008h find the same pair.
  int& pair = pairs_[std::uint64_t{f} << 32 | b];
  if (pair == 0) {
    pair = nextPair_++;
    init_extended_pair(pair, static_cast<int>(f), static_cast<int>(b));
  }
  return pair;
}

void NcursesBest::Prepare(const PeerFrame& frame) {
  screen_.MakeCurrent();
  puts_.clear();
  for (const PeerCell& c : frame.changed)
    puts_.push_back({c.row, c.column, PairFor(c.foreground, c.background), static_cast<wchar_t>(c.glyph), c.blink});
  cursor_ = {frame.cursorVisible, frame.cursorRow, frame.cursorColumn};
}

void NcursesBest::Frame() {
  for (const Put& p : puts_) {
    wchar_t text[2] = {p.glyph, 0};
    cchar_t c;
    int pair = p.pair;
    // The pair goes in through the last argument, an int that ncurses reads in place of the short
    // one, so pair numbers above 32767 fit.
    setcchar(&c, text, p.blink ? A_BLINK : A_NORMAL, 0, &pair);
    mvadd_wch(p.row, p.column, &c);  // the bottom-right cell reports ERR; it is set
  }
  screen_.EndFrame(cursor_);
}

std::uint64_t NcursesBest::Drain(std::string* capture) { return screen_.Drain(capture); }

}  // namespace bench
