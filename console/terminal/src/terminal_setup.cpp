#include "terminal_setup.h"

#include <csignal>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

#include "screen_text.h"
#include "tty_modes.h"
#include "tty_output.h"

namespace console::terminal {
namespace {

// What the emergency restore needs, kept where a signal handler can reach it.
// Two restore strings: one is armed while the other is rebuilt, so a signal
// never finds none (gArmed is the armed one's index, or -1).
volatile sig_atomic_t gArmed = -1;
// Set before the modes change and cleared once they are back: a signal in
// between puts the found modes back even before any restore string is armed.
volatile sig_atomic_t gModesChanged = 0;
int gFd = -1;
termios gFound{};
char gRestore[2][1024];
std::size_t gRestoreLength[2] = {0, 0};
const Display* gDisplay = nullptr;
ColourMode gMode = ColourMode::Ansi16;
char* gFinalBuffer = nullptr;
std::size_t gFinalSize = 0;

void WriteAll(int fd, const char* bytes, std::size_t count) { WriteToTerminal(fd, bytes, count); }

}  // namespace

void TerminalSetup::Push(const char* undo, bool restoresModes) {
  if (count_ < steps_.size()) steps_[count_++] = {undo, restoresModes};
}

bool TerminalSetup::Enter(int ttyFd, Screen screen) {
  if (entered()) return true;
  fd_ = ttyFd;
  if (tcgetattr(fd_, &found_) != 0) return false;
  gFd = fd_;
  gFound = found_;
  gModesChanged = 1;
  termios raw = RawModes(found_);
  // Drain, not flush: keys typed before the start still count.
  if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) {
    gModesChanged = 0;
    return false;
  }
  // What was typed meanwhile went through the found modes.
  int queued = 0;
  const bool crMadeLf = (found_.c_iflag & ICRNL) != 0 && (found_.c_iflag & IGNCR) == 0;
  typedCooked_ = crMadeLf && ioctl(fd_, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued) : 0;
  Push(nullptr, true);
  // The order of the undo: the user's colours, text colours, cursor,
  // scrolling, screen, then modes.
  struct Mode {
    const char* on;
    const char* off;
  };
  static constexpr Mode kModes[] = {
      {"\x1b[?1049h", "\x1b[?1049l"},     // alternate screen (with the cursor saved)
      {"\x1b[?1007h", "\x1b[?1007l"},     // alternate scroll: the wheel sends Up/Down there
      {"", "\x1b[?25h\x1b[0 q"},          // the renderer shapes and hides the cursor
      {"", "\x1b[0m"},                    // and colours the text
  };
  char on[64];
  std::size_t onLength = 0;
  for (const Mode& mode : kModes) {
    const bool isScreen = &mode == &kModes[0];
    if (isScreen) screenStep_ = count_;
    if (isScreen && screen == Screen::kMainUntilAlternate) {
      Push(nullptr, false);
      continue;
    }
    std::size_t length = std::strlen(mode.on);
    std::memcpy(on + onLength, mode.on, length);
    onLength += length;
    Push(mode.off, false);
  }
  colourStep_ = count_;
  Push(colourRestore_, false);
  // Armed before the modes are sent: undoing one not yet on is harmless.
  ArmEmergencyRestore();
  WriteAll(fd_, on, onLength);
  return true;
}

void TerminalSetup::EnterAlternateScreen() {
  if (!entered() || steps_[screenStep_].undo != nullptr) return;
  WriteAll(fd_, "\x1b[?1049h", 8);
  steps_[screenStep_].undo = "\x1b[?1049l";
  ArmEmergencyRestore();
}

void TerminalSetup::RestoreColoursOnExit(const char* restore) {
  colourRestore_ = restore;
  if (!entered()) return;
  steps_[colourStep_].undo = restore;
  ArmEmergencyRestore();
}

// The emergency restore: the same undo, as one prebuilt string. A frame
// cut off by a crash leaves synchronized output on, and perhaps the
// scroll region it had set for moved rows: end both first.
void TerminalSetup::ArmEmergencyRestore() {
  const int next = gArmed == 0 ? 1 : 0;
  char* restore = gRestore[next];
  std::size_t length = 0;
  auto add = [&](const char* text) {
    std::size_t textLength = std::strlen(text);
    if (length + textLength > sizeof gRestore[next]) return;
    std::memcpy(restore + length, text, textLength);
    length += textLength;
  };
  add("\x1b[?2026l\x1b[r");
  for (std::size_t i = count_; i-- > 0;)
    if (steps_[i].undo != nullptr) add(steps_[i].undo);
  gRestoreLength[next] = length;
  gArmed = next;
}

void TerminalSetup::Leave() {
  if (!entered()) return;
  gArmed = -1;
  char undo[1024];
  std::size_t length = 0;
  while (count_ > 0) {
    const Step& step = steps_[--count_];
    if (step.undo != nullptr) {
      std::size_t stepLength = std::strlen(step.undo);
      std::memcpy(undo + length, step.undo, stepLength);
      length += stepLength;
    }
    if (step.restoresModes) {
      WriteAll(fd_, undo, length);
      length = 0;
      // Flush: keys meant for the program do not spill into the shell. On
      // the way out on a signal, without waiting for output to drain: a
      // terminal that reads nothing would hold us.
      if (OnWayOut()) {
        tcsetattr(fd_, TCSANOW, &found_);
        tcflush(fd_, TCIFLUSH);
      } else {
        tcsetattr(fd_, TCSAFLUSH, &found_);
      }
      gModesChanged = 0;
    }
  }
  WriteAll(fd_, undo, length);
}

void TerminalSetup::ShowAfterEmergencyRestore(const Display* display, ColourMode mode, char* buffer,
                                              std::size_t size) {
  gDisplay = display;
  gMode = mode;
  gFinalBuffer = buffer;
  gFinalSize = size;
}

void TerminalSetup::ShowNothingAfterEmergencyRestore() {
  gDisplay = nullptr;
  gFinalBuffer = nullptr;
  gFinalSize = 0;
}

void TerminalSetup::EmergencyRestore() {
  const int armed = gArmed;
  if (armed < 0 && !gModesChanged) return;
  gArmed = -1;
  gModesChanged = 0;
  BeginWayOut();
  if (armed >= 0) WriteToTerminalSignalSafe(gFd, gRestore[armed], gRestoreLength[armed]);
  tcsetattr(gFd, TCSANOW, &gFound);
  // FinalScreen only reads the display and writes the buffer: no locks,
  // no allocation, so it may run here.
  if (armed >= 0 && gDisplay != nullptr && gFinalBuffer != nullptr)
    WriteToTerminalSignalSafe(gFd, gFinalBuffer, FinalScreen(*gDisplay, gMode, gFinalBuffer, gFinalSize));
}

}  // namespace console::terminal
