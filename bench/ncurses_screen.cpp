/*
 * Ties an ncurses screen to a pipe: refresh writes into a stdio stream, Flush moves that into the
 * pipe, and Drain reads it out and counts it. ncurses keeps one current screen for the whole
 * process, so MakeCurrent must precede drawing when several exist. If the pipe or newterm fails,
 * ok() stays false and no drawing may follow.
 */
#include "bench/ncurses_screen.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

namespace bench {

NcursesScreen::NcursesScreen(const char* term, int rows, int columns) {
  if (!pipe_.ok()) return;
  // The stream owns a duplicate, so fclose in the destructor leaves the pipe's own descriptor
  // open.
  FILE* out = fdopen(dup(pipe_.writeFd()), "w");
  FILE* in = std::fopen("/dev/null", "r");
  out_ = out;
  in_ = in;
  // newterm reads the size while it sets up, so the environment must be ready before it.
  use_env(TRUE);
  setenv("LINES", std::to_string(rows).c_str(), 1);
  setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  screen_ = newterm(term, out, in);
  if (screen_ == nullptr) return;
  set_term(screen_);
  start_color();
  Flush();
  Drain(nullptr);
}

NcursesScreen::~NcursesScreen() {
  if (screen_ != nullptr) {
    // endwin acts on the current screen and still writes to out_, so the screen is selected first
    // and the streams are closed last.
    set_term(screen_);
    endwin();
    delscreen(screen_);
  }
  if (out_ != nullptr) std::fclose(static_cast<FILE*>(out_));
  if (in_ != nullptr) std::fclose(static_cast<FILE*>(in_));
}

void NcursesScreen::MakeCurrent() { set_term(screen_); }

void NcursesScreen::Flush() { std::fflush(static_cast<FILE*>(out_)); }

void NcursesScreen::EndFrame(const PeerCursor& cursor) {
  const int visible = cursor.visible ? 1 : 0;
  if (visible != shownCursor_) {
    curs_set(visible);
    shownCursor_ = visible;
  }
  if (visible) move(cursor.row, cursor.column);
  refresh();
  Flush();
}

std::uint64_t NcursesScreen::Drain(std::string* capture, console::terminal::ByteSink* tap) {
  if (tap == nullptr) return pipe_.Drain(capture);
  std::string text;
  const std::uint64_t count = pipe_.Drain(&text);
  tap->Write(text.data(), text.size());
  if (capture != nullptr) capture->append(text);
  return count;
}

}  // namespace bench
