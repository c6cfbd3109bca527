#include "bench/ncurses_renderer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "console/cp437.h"

namespace bench {

NcursesRenderer::NcursesRenderer(ColourMode mode) : mode_(mode), pairs_(256 * 256, 0) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Room for the largest frame, so a refresh never blocks on a full pipe.
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  pipeRead_ = fds[0];
  FILE* out = fdopen(fds[1], "w");
  FILE* in = std::fopen("/dev/null", "r");
  out_ = out;
  in_ = in;
  // The size comes from the environment: a pipe has no window size.
  use_env(TRUE);
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  screen_ = newterm("xterm-256color", out, in);
  if (screen_ == nullptr) return;
  set_term(screen_);
  start_color();
  std::fflush(out);
  Drain();  // the set-up is not part of any frame
}

NcursesRenderer::~NcursesRenderer() {
  if (screen_ != nullptr) {
    set_term(screen_);
    endwin();
    delscreen(screen_);
  }
  if (out_ != nullptr) std::fclose(static_cast<FILE*>(out_));
  if (in_ != nullptr) std::fclose(static_cast<FILE*>(in_));
  if (pipeRead_ >= 0) close(pipeRead_);
}

int NcursesRenderer::TerminalColour(std::uint32_t code) const {
  using namespace console::terminal;
  switch (mode_) {
    case ColourMode::TrueColour:
      return Nearest256(Rgb{static_cast<std::uint8_t>(code >> 16), static_cast<std::uint8_t>(code >> 8),
                            static_cast<std::uint8_t>(code)});
    case ColourMode::Palette256: return static_cast<int>(code);
    case ColourMode::Ansi16: return PcToAnsi(static_cast<int>(code));
  }
  return 0;
}

int NcursesRenderer::PairFor(int foreground, int background) {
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
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
  }
  if (visible) move(display.cursorRow, display.cursorColumn);
  refresh();
  std::fflush(static_cast<FILE*>(out_));
}

std::uint64_t NcursesRenderer::Drain(console::terminal::ByteSink* tap) {
  std::uint64_t total = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(pipeRead_, chunk, sizeof chunk);
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
    if (tap != nullptr) tap->Write(chunk, static_cast<std::size_t>(got));
  }
  return total;
}

}  // namespace bench
