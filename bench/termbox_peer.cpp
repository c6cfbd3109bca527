/*
 * Draws frames through termbox and counts what it sends. The constructor starts the library on a
 * pseudo-terminal and then puts the pipe in its place; after that each frame takes Prepare, which
 * does the conversions, then Frame, which makes only library calls, then Drain.
 */
#include "bench/termbox_peer.h"
#include "tools/proc/pseudo_terminal.h"

#include <pty.h>
#include <unistd.h>

#include <cstdlib>

#include <termbox.h>

namespace bench {

TermboxPeer::TermboxPeer(ColourMode mode, int rows, int columns) : mode_(mode) {
  if (!Supports(mode) || !pipe_.ok()) return;
  const proc::PseudoTerminal terminal = proc::OpenPseudoTerminal(rows, columns);
  if (!terminal) return;
  master_ = terminal.master;
  slave_ = terminal.slave;
  setenv("TERM", "xterm-256color", 1);
  if (tb_init_fd(slave_) != 0) return;
  // termbox goes on using the same descriptor number, which now leads to the pipe.
  dup2(pipe_.writeFd(), slave_);  // what it draws from now on is counted
  tb_select_output_mode(TB_OUTPUT_256);
  ok_ = true;
}

TermboxPeer::~TermboxPeer() {
  // Shutting down still writes to slave_, so it comes before the closes.
  if (ok_) tb_shutdown();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void TermboxPeer::Prepare(const PeerFrame& frame) {
  auto colour = [&](std::uint32_t code) {
    const std::uint32_t c = LibraryColour(mode_, code);
    return static_cast<std::uint16_t>(c == 0 ? 16 : c);
  };
  puts_.clear();
  for (const PeerCell& c : frame.changed)
    puts_.push_back({c.row, c.column, static_cast<std::uint32_t>(c.glyph), colour(c.foreground), colour(c.background)});
  cursorRow_ = frame.cursorVisible ? frame.cursorRow : TB_HIDE_CURSOR;
  cursorColumn_ = frame.cursorVisible ? frame.cursorColumn : TB_HIDE_CURSOR;
}

void TermboxPeer::Frame() {
  // termbox takes x before y, hence column before row.
  for (const Put& p : puts_) tb_change_cell(p.column, p.row, p.glyph, p.foreground, p.background);
  tb_set_cursor(cursorColumn_, cursorRow_);
  tb_present();
}

std::uint64_t TermboxPeer::Drain(std::string* capture) { return pipe_.Drain(capture); }

}  // namespace bench
