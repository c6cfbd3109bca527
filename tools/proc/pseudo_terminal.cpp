/*
 * Opens the pair for the parent, which keeps the master end, and in the child puts the slave end
 * in place of the standard streams.
 */
#include "tools/proc/pseudo_terminal.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace proc {

PseudoTerminal OpenPseudoTerminal(int rows, int columns, bool raw, std::string_view typedAhead) {
  PseudoTerminal terminal;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&terminal.master, &terminal.slave, nullptr, nullptr, &size) != 0) return {};
  // The modes are set before the keys are written, because the terminal treats input by the modes
  // in force when it arrives.
  if (raw) {
    termios modes{};
    tcgetattr(terminal.slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(terminal.slave, TCSANOW, &modes);
  }
  if (!typedAhead.empty() &&
      write(terminal.master, typedAhead.data(), typedAhead.size()) != static_cast<ssize_t>(typedAhead.size())) {
    close(terminal.master);
    close(terminal.slave);
    return {};
  }
  return terminal;
}

void TakeTerminal(const PseudoTerminal& terminal) {
  // Only a session leader can take a controlling terminal, so setsid comes before the ioctl.
  setsid();
  ioctl(terminal.slave, TIOCSCTTY, 0);
  dup2(terminal.slave, STDIN_FILENO);
  dup2(terminal.slave, STDOUT_FILENO);
  dup2(terminal.slave, STDERR_FILENO);
  close(terminal.master);
  // A slave numbered 0 to 2 is itself a standard stream and must stay open.
  if (terminal.slave > STDERR_FILENO) close(terminal.slave);
}

}  // namespace proc
