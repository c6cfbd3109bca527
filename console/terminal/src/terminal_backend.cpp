#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/stdin_keys.h"
#include "terminal/byte_sink.h"
#include "console/fd_output.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "screen_text.h"
#include "signal_relay.h"
#include "terminal_setup.h"
#include "terminal/user_colours.h"

namespace console::terminal {
namespace {

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(const char* bytes, std::size_t count) override { WriteAll(fd_, bytes, count); }

 private:
  int fd_;
};

class TerminalBackend final : public Backend, private KeyEvents {
 public:
  TerminalBackend(int ttyFd, bool keysFromStdin, bool standardOutputIsTty, ColourMode mode,
                  bool mayAskColours)
      : ttyFd_(ttyFd),
        mayAskColours_(mayAskColours),
        keysFromStdin_(keysFromStdin),
        standardOutputIsTty_(standardOutputIsTty),
        sink_(ttyFd),
        renderer_(std::make_unique<Renderer>(sink_, mode)),
        last_(std::make_unique<Display>()),
        finalText_(std::make_unique<std::array<char, kFinalScreenSize>>()) {}

  ~TerminalBackend() override {
    TerminalSetup::KeepOnCrash(nullptr, renderer_->mode(), nullptr, 0);
    if (!finished_) {
      setup_.Leave();
      signals_.Uninstall();
    }
    close(ttyFd_);
  }

  bool Start() {
    if (!signals_.Install()) return false;
    if (!setup_.Enter(ttyFd_, mayAskColours_)) {
      signals_.Uninstall();
      return false;
    }
    if (mayAskColours_) {
      // Asked now, awaited only if the first frame shows nothing (a fade
      // first): a program that draws at once starts without the wait.
      const std::string_view queries = ColourQueries();
      WriteAll(ttyFd_, queries.data(), queries.size());
      coloursAsked_ = true;
    } else {
      setup_.EnterAlternateScreen();
    }
    TerminalSetup::KeepOnCrash(last_.get(), renderer_->mode(), finalText_->data(), finalText_->size());
    CheckSize();
    return true;
  }

  void Present(const Display& display) override {
    *last_ = display;
    haveLast_ = true;
    Show(display);
  }

  void WaitInput(InputSink& sink, WaitReason, TimePoint deadline) override {
    inputSink_ = &sink;
    delivered_ = false;
    DeliverEarlyKeys(sink);
    for (;;) {
      const TimePoint now = Now();
      decoder_.Flush(now, *this);
      if (delivered_ || now >= deadline) return;
      if (!ttyOpen_ && (!keysFromStdin_ || stdinEnded_) && deadline == TimePoint::max()) {
        sink.EndOfInput();  // nothing could ever end this wait
        return;
      }
      TimePoint wake = deadline;
      if (std::optional<TimePoint> escDeadline = decoder_.Deadline(); escDeadline && *escDeadline < wake)
        wake = *escDeadline;
      int timeout = -1;
      if (wake != TimePoint::max()) {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        timeout = static_cast<int>(wait < 0 ? 0 : wait > 3600000 ? 3600000 : wait);
      }
      Gather(sink, timeout);
      if (delivered_) return;
    }
  }

  void PollInput(InputSink& sink) override {
    inputSink_ = &sink;
    delivered_ = false;
    DeliverEarlyKeys(sink);
    decoder_.Flush(Now(), *this);
    Gather(sink, 0);
  }

  TimePoint Now() override { return Clock::now(); }

  bool StandardOutputIsScreen() const override { return standardOutputIsTty_; }

  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override {
    WriteStandardOutputText(STDOUT_FILENO, bytes, count);
  }

  void Beep() override { WriteAll(ttyFd_, "\a", 1); }

  void Finish(const Display& display) override {
    if (finished_) return;
    finished_ = true;
    // Replies still on their way would land in the shell.
    if (coloursAsked_) AwaitColourReplies();
    setup_.Leave();
    signals_.Uninstall();
    const std::size_t length =
        FinalScreen(display, renderer_->mode(), finalText_->data(), finalText_->size());
    WriteAll(ttyFd_, finalText_->data(), length);
  }

 private:
  // Key events from the decoder. With the keys coming from a redirected
  // standard input, the terminal still gives Ctrl-C and Ctrl-Z.
  void Byte(std::uint8_t dosByte) override {
    if (keysFromStdin_) return;
    if (inputSink_ == nullptr) return KeepEarly(dosByte);
    inputSink_->Key(dosByte);
    delivered_ = true;
  }
  void Break() override {
    if (inputSink_ == nullptr) return KeepEarly(kEarlyBreak);
    inputSink_->Break();
    delivered_ = true;
  }
  void Suspend() override { suspendRequested_ = true; }
  void ColourReported(const ColourReport& report) override {
    if (!(askingColours_ || coloursAsked_) || report.slot >= kUserColourCount) return;  // late: dropped
    found_[static_cast<std::size_t>(report.slot)] = report.colour;
    reported_ |= 1u << report.slot;
  }

  // Keys typed while the start waits for the colour replies, before the
  // program has asked for any.
  static constexpr int kEarlyBreak = -1;
  void KeepEarly(int event) {
    if (earlyCount_ < early_.size()) early_[earlyCount_++] = static_cast<std::int16_t>(event);
  }
  void DeliverEarlyKeys(InputSink& sink) {
    for (std::size_t i = 0; i < earlyCount_; ++i) {
      if (early_[i] == kEarlyBreak) sink.Break();
      else sink.Key(static_cast<std::uint8_t>(early_[i]));
      delivered_ = true;
    }
    earlyCount_ = 0;
  }

  // The first frame decides: one that shows nothing (a fade first) waits
  // for the colours; any other goes to the alternate screen at once.
  void SettleColourQueries(bool firstFrameBlank) {
    if (firstFrameBlank) AwaitColourReplies();
    coloursAsked_ = false;
    if (!fading_) setup_.EnterAlternateScreen();
  }

  // Waits a moment for the replies to the colour queries. Only a terminal
  // that reports all of them gets the fade on its own screen; a reply
  // coming later is dropped by the decoder.
  void AwaitColourReplies() {
    coloursAsked_ = false;
    constexpr unsigned kAll = (1u << kUserColourCount) - 1;
    const TimePoint deadline = Now() + kColourReplyWait;
    askingColours_ = true;
    // Stops short of a full early-key store: the rest waits in the terminal.
    while (reported_ != kAll && earlyCount_ + 16 < early_.size()) {
      const TimePoint now = Now();
      if (now >= deadline) break;
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      pollfd fd{ttyFd_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(wait)) <= 0) continue;  // timeout, or a signal
      std::uint8_t bytes[256];
      const ssize_t got = read(ttyFd_, bytes, sizeof bytes);
      if (got <= 0) break;  // the hang-up is noticed later, as usual
      decoder_.Feed(bytes, static_cast<std::size_t>(got), Now(), *this);
    }
    askingColours_ = false;
    if (reported_ != kAll) return;
    if (FormatColourSets(found_, restore_.data(), restore_.size()) == 0) return;
    setup_.RestoreColoursOnExit(restore_.data());
    fading_ = true;
    lastFade_ = found_;  // what the terminal shows already
    sentFade_ = true;
  }

  // A frame: while the program has shown nothing, the fade darkens the
  // user's own screen; from the first thing shown, the alternate screen.
  void Show(const Display& display) {
    if (coloursAsked_) SettleColourQueries(ShowsNothing(display));
    if (tooSmall_) return;
    if (fading_) {
      if (ShowsNothing(display)) return FadeUserColours(display.dac);
      EndFade();
    }
    renderer_->Frame(display);
  }

  void FadeUserColours(const Dac& dac) {
    const UserColours faded = FadedColours(found_, dac);
    if (sentFade_ && faded == lastFade_) return;
    const std::size_t length = FormatColourSets(faded, sets_.data(), sets_.size());
    WriteAll(ttyFd_, sets_.data(), length);
    lastFade_ = faded;
    sentFade_ = true;
  }

  // The user's colours come back on the alternate screen, inside the
  // synchronized update the first frame ends, so the user's own screen
  // never flashes back at full brightness.
  void EndFade() {
    fading_ = false;
    WriteAll(ttyFd_, "\x1b[?2026h", 8);
    setup_.EnterAlternateScreen();
    WriteAll(ttyFd_, restore_.data(), std::char_traits<char>::length(restore_.data()));
    renderer_->Invalidate();
  }

  // One wait in poll() on the signals, the terminal and standard input.
  void Gather(InputSink& sink, int timeoutMs) {
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {signals_.readFd(), POLLIN, 0};
    const nfds_t ttyIndex = ttyOpen_ ? count++ : 3;
    if (ttyOpen_) fds[ttyIndex] = {ttyFd_, POLLIN, 0};
    const bool readStdin = keysFromStdin_ && !stdinEnded_;
    const nfds_t stdinIndex = readStdin ? count++ : 3;
    if (readStdin) fds[stdinIndex] = {STDIN_FILENO, POLLIN, 0};
    if (poll(fds, count, timeoutMs) <= 0) return;  // timeout, or a signal noted in the pipe

    if (fds[0].revents & POLLIN)
      while (int signal = signals_.Next()) HandleSignal(signal, sink);
    if (ttyIndex < count && (fds[ttyIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::uint8_t bytes[256];
      const ssize_t got = read(ttyFd_, bytes, sizeof bytes);
      if (got > 0) {
        decoder_.Feed(bytes, static_cast<std::size_t>(got), Now(), *this);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ttyOpen_ = false;  // hung up
        if (!keysFromStdin_) {
          sink.EndOfInput();
          delivered_ = true;
        }
      }
    }
    if (stdinIndex < count && (fds[stdinIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::uint8_t bytes[256];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got > 0) {
        // Already DOS bytes; 03h is Ctrl-Break, as without a terminal.
        stdinKeys_.Feed(bytes, static_cast<std::size_t>(got), sink);
        delivered_ = true;
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        stdinEnded_ = true;
        sink.EndOfInput();
        delivered_ = true;
      }
    }
    if (suspendRequested_) SuspendNow();
  }

  void HandleSignal(int signal, InputSink& sink) {
    switch (signal) {
      case SIGWINCH: CheckSize(); break;
      case SIGINT:  // sent by kill: the same as Ctrl-C
        sink.Break();
        delivered_ = true;
        break;
      case SIGTSTP: suspendRequested_ = true; break;
      case SIGCONT:
        // Stopped and continued from outside: the shell may have changed
        // the modes meanwhile.
        if (resumedByUs_) {
          resumedByUs_ = false;
        } else {
          setup_.Leave();
          setup_.Enter(ttyFd_, fading_);
          sentFade_ = false;
          renderer_->Invalidate();
          CheckSize();
          Redraw();
        }
        break;
      case SIGTERM:
      case SIGHUP:
      case SIGQUIT:
        Finish(*last_);
        SignalRelay::RaiseWithDefault(signal);
        std::_Exit(128 + signal);  // should the signal not end us after all
      default: break;
    }
  }

  // Ctrl-Z: the terminal as found while stopped, ours again on resume.
  void SuspendNow() {
    suspendRequested_ = false;
    setup_.Leave();
    resumedByUs_ = true;
    SignalRelay::StopJob();
    signals_.Catch(SIGTSTP);
    setup_.Enter(ttyFd_, fading_);
    sentFade_ = false;
    renderer_->Invalidate();
    CheckSize();
    Redraw();
  }

  // Smaller than 80x25: a notice instead of the screen. The screen returns
  // whole once the terminal is large enough.
  void CheckSize() {
    winsize size{};
    int columns = kColumns, rows = kRows;
    if (ioctl(ttyFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
    const bool changed = columns != columns_ || rows != rows_;
    columns_ = columns;
    rows_ = rows;
    renderer_->SetTerminalColumns(columns);
    const bool small = columns < kColumns || rows < kRows;
    // The notice belongs on the alternate screen, never over the user's own.
    if (small && coloursAsked_) SettleColourQueries(false);
    if (small && fading_) EndFade();
    if (small) {
      if (changed || !tooSmall_) ShowNotice();
      tooSmall_ = true;
      renderer_->Invalidate();
      return;
    }
    const bool wasSmall = tooSmall_;
    tooSmall_ = false;
    if (changed || wasSmall) {
      renderer_->Invalidate();
      Redraw();
    }
  }

  void ShowNotice() {
    char notice[256];
    const int length = std::snprintf(
        notice, sizeof notice,
        "\x1b[?2026h\x1b[0m\x1b[H\x1b[2J\x1b[?25l"
        "This program needs a terminal of %dx%d.\r\nThis one is %dx%d: please enlarge it."
        "\x1b[?2026l",
        kColumns, kRows, columns_, rows_);
    if (length > 0) WriteAll(ttyFd_, notice, static_cast<std::size_t>(length));
  }

  void Redraw() {
    if (haveLast_) Show(*last_);
  }

  static constexpr std::chrono::milliseconds kColourReplyWait{100};

  int ttyFd_;
  bool mayAskColours_;
  bool coloursAsked_ = false;  // queries sent, replies not awaited yet
  bool keysFromStdin_;
  bool standardOutputIsTty_;
  FdSink sink_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Display> last_;
  std::unique_ptr<std::array<char, kFinalScreenSize>> finalText_;
  KeyDecoder decoder_;
  StdinKeys stdinKeys_;
  TerminalSetup setup_;
  SignalRelay signals_;
  InputSink* inputSink_ = nullptr;
  bool delivered_ = false;
  bool haveLast_ = false;
  bool finished_ = false;
  bool ttyOpen_ = true;
  bool stdinEnded_ = false;
  bool suspendRequested_ = false;
  bool resumedByUs_ = false;
  bool tooSmall_ = false;
  int columns_ = 0, rows_ = 0;
  std::array<std::int16_t, 64> early_{};
  std::size_t earlyCount_ = 0;
  UserColours found_{};
  unsigned reported_ = 0;  // bit n: slot n reported
  bool askingColours_ = false;
  bool fading_ = false;
  bool sentFade_ = false;
  UserColours lastFade_{};
  std::array<char, kColourSetsSize> restore_{};
  std::array<char, kColourSetsSize> sets_{};
};

}  // namespace

std::unique_ptr<Backend> OpenTerminalBackend() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd)) {
    close(fd);
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  const ColourMode mode = DetectColourMode(term, std::getenv("COLORTERM"));
  auto backend = std::make_unique<TerminalBackend>(fd, !isatty(STDIN_FILENO),
                                                   isatty(STDOUT_FILENO) != 0, mode,
                                                   MayAskColours(term));
  if (!backend->Start()) return nullptr;
  return backend;
}

}  // namespace console::terminal
