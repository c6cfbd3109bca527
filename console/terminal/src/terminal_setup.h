// Setting the terminal up for a full-screen program and undoing it again:
// each step taken pushes the step that undoes it; leaving pops them all in
// reverse. The same undo, prebuilt, serves an async-signal-safe emergency
// restore for fatal signals.
#pragma once

#include <termios.h>

#include <array>
#include <cstddef>

#include "console/cell.h"
#include "terminal/colour.h"

namespace console::terminal {

class TerminalSetup {
 public:
  // Which screen Enter leaves showing: the alternate one at once, or the
  // user's main screen until EnterAlternateScreen (while its colours fade).
  enum class Screen { kAlternate, kMainUntilAlternate };
  // Raw modes, alternate scroll (the wheel sends Up/Down) and the chosen
  // screen. Safe to call again after Leave (a resume).
  bool Enter(int ttyFd, Screen screen);
  void EnterAlternateScreen();
  // From now on every way out (Leave, the emergency restore) also writes
  // `restore`, which sets the user's colours back; it must outlive us.
  void RestoreColoursOnExit(const char* restore);
  // Restores everything as found: modes, cursor shown in its default
  // shape, colours, the main screen. Does nothing when not entered.
  void Leave();
  bool entered() const { return count_ > 0; }
  // How many bytes waited in the terminal when Enter set raw mode, queued
  // under found modes that turned CR into LF (0 when they did not).
  std::size_t TypedCooked() const { return typedCooked_; }

  // For fatal signal handlers: restores the terminal with one write and
  // one tcsetattr, using only async-signal-safe calls.
  static void EmergencyRestore();
  // Makes the emergency restore leave the final screen of `display`
  // (made in `buffer`) on the main screen, as a normal exit does; both
  // must outlive the next ShowNothingAfterEmergencyRestore.
  static void ShowAfterEmergencyRestore(const Display* display, ColourMode mode, char* buffer,
                                        std::size_t size);
  static void ShowNothingAfterEmergencyRestore();

 private:
  void Push(const char* undo, bool restoresModes);
  void ArmEmergencyRestore();

  struct Step {
    const char* undo;    // bytes that undo the step, or null
    bool restoresModes;  // the step is the termios change
  };
  std::array<Step, 8> steps_{};
  std::size_t count_ = 0;
  std::size_t screenStep_ = 0, colourStep_ = 0;  // the steps filled in later
  const char* colourRestore_ = nullptr;
  int fd_ = -1;
  termios found_{};
  std::size_t typedCooked_ = 0;
};

}  // namespace console::terminal
