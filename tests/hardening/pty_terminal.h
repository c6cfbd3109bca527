// A program on a pseudo-terminal whose other end is the test: a libvterm
// screen shows what the program wrote, the colour queries are answered
// with a made-up theme, and the test records the terminal's modes
// (`stty -g`) before and after, the colours the program set, and how the
// program ended. Built for the signal and terminal-fault tables.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace hardening {

struct Rgb8 {
  int red = -1, green = -1, blue = -1;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

class PtyTerminal {
 public:
  struct Options {
    std::string binary{};
    std::string directory{};  // where the program runs
    bool reportColours = true;      // answer the 18 colour queries
    int rows = 25, columns = 80;
    // Standard input and output: the terminal unless a path is given
    // ("-" for closed); output may also go to a pipe no one reads.
    std::string standardInput{};
    std::string standardOutput{};
    bool outputToClosedPipe = false;
    bool ignoreHangup = false;  // as under nohup
    bool ignoreSuspend = false;  // SIGTSTP ignored, as zintra-session starts a program
    // Typed on the terminal before the program starts, in the modes a
    // shell leaves (cooked: Enter's CR queued as LF).
    std::string typedBeforeStart{};
    // Resource limits the program starts with (RLIMIT_STACK, RLIMIT_NOFILE, ...).
    struct Limit {
      int resource;
      unsigned long value;
    };
    std::vector<Limit> limits{};
  };
  explicit PtyTerminal(Options options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool Start();

  // Reads what the program writes for `ms` (all of it into the screen).
  void Pump(int ms);
  // Pumps until `done` holds or `ms` passed.
  bool WaitFor(const std::function<bool()>& done, int ms = 10000);
  bool WaitForOutput(int ms = 10000);  // any byte at all
  void Type(const std::string& bytes);
  void Signal(int signal);
  // Stops reading the terminal: its output fills up and blocks.
  void StopReading() { reading_ = false; }
  void StartReading() { reading_ = true; }
  void CloseMaster();  // the terminal goes away: a hangup
  long WrittenBytes() const;  // what the program has written in all (/proc wchar)
  int KeysWaiting() const;    // typed and not yet read by the program
  // The program waits in poll(): for room to write, and for keys beside it
  // (with WrittenBytes standing still while keys come, the terminal holds
  // its output).
  bool WaitingToWrite() const;

  // Waits for the program to end (pumping meanwhile); false when it has
  // not within `ms`. WIFSTOPPED states are passed over.
  bool Ended(int ms = 10000);
  int status() const { return status_; }
  pid_t pid() const { return pid_; }
  std::string StatusText() const;
  // Waits until the program has stopped (Ctrl-Z, SIGTSTP).
  bool WaitStopped(int ms = 5000);
  char State() const;  // the program's state letter in /proc (R, S, T, ...)

  // The window changes size: SIGWINCH for the program.
  void Resize(int columns, int rows);
  long ResidentKiB() const;  // the program's VmRSS

  std::string Row(int row) const;
  std::string Screen() const;  // every row, one a line  // the screen's row as UTF-8, trailing blanks trimmed
  Rgb8 ForegroundAt(int row, int column) const;
  // The row as it looks: each cell's character, blink, background and,
  // on a cell with ink, its foreground, as RGB through the terminal's
  // palette (so a lost palette entry shows).
  std::string LookRow(int row) const;
  bool alternateScreen() const { return alternateScreen_; }
  bool cursorVisible() const { return cursorVisible_; }
  const std::string& output() const { return output_; }
  std::size_t repliesSentAt() const { return repliesSentAt_; }

  std::string modesBefore() const { return modesBefore_; }
  std::string ModesNow() const;  // `stty -g` on the terminal now
  // Every colour the program set (OSC 4, 10, 11) is, at the end, the
  // theme's colour again; `why` says which is not.
  bool ColoursBack(std::string& why) const;
  // The theme's reply for a slot (0-15 palette, 16 text, 17 background).
  static std::string ThemeColour(int slot);

 private:
  [[noreturn]] void RunProgram(const int* pipeEnds);
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user);
  // OSC 4 (set palette entries) and OSC 104 (reset them), which libvterm
  // ignores, applied to its palette as a real terminal would.
  static int Osc(const char* command, std::size_t length, void* user);
  void Feed(const char* bytes, std::size_t count);

  Options options_;
  int master_ = -1, slave_ = -1;
  std::string slaveName_;
  pid_t shellPid_ = -1;  // the session leader, whose end is the program's
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  bool reading_ = true;
  bool answered_ = false;
  std::size_t repliesSentAt_ = std::string::npos;
  std::string output_;
  std::string pending_;  // an incomplete character, held for the next read
  std::string modesBefore_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  VTermParserCallbacks fallbacks_{};
  VTermColor defaultPalette_[16]{};
  bool alternateScreen_ = false;
  bool cursorVisible_ = true;
};

}  // namespace hardening
