#include "tty_modes.h"

namespace console::terminal {

termios RawModes(const termios& found) {
  termios raw = found;
  // Input.
  raw.c_iflag &= ~static_cast<tcflag_t>(
      IXON      // no flow control: Ctrl-S and Ctrl-Q reach the line editor
      | ICRNL   // Enter arrives as CR, Ctrl-J as LF: the key decoder tells them apart
      | INLCR   // and LF is not turned into CR either
      | IGNCR   // nor are CRs thrown away
      | BRKINT  // a serial break sends no SIGINT; Ctrl-C is read as a byte
      | INPCK   // no parity checking on a virtual terminal
      | ISTRIP  // keep the eighth bit: UTF-8 needs it
      | IXOFF); // we never ask the terminal to pause
  // Output is left untouched except for post-processing:
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // LF moves down only; the renderer counts on it
  // Characters: eight bits.
  raw.c_cflag |= CS8;
  // Local modes.
  raw.c_lflag &= ~static_cast<tcflag_t>(
      ECHO      // the program draws what was typed, the terminal does not
      | ECHONL  // not even newlines
      | ICANON  // no line buffering: each key is read at once
      | ISIG    // Ctrl-C, Ctrl-Z and Ctrl-\ arrive as bytes; the platform handles them
      | IEXTEN); // Ctrl-V and Ctrl-O are keys too, not line-editing commands
  // read() returns what is there; poll() does the waiting.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace console::terminal
