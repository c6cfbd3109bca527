#include "terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "console/fd_output.h"
#include "console/stdin_keys.h"
#include "cooked_typing.h"
#include "early_keys.h"
#include "job_control.h"
#include "terminal/screen_fit.h"
#include "screen_text.h"
#include "signal_relay.h"
#include "terminal/key_decoder.h"
#include "terminal/renderer.h"
#include "terminal_setup.h"
#include "tty_output.h"
#include "user_screen_fade.h"

namespace console::terminal {
namespace {

std::unique_ptr<Renderer> MakeRenderer(ByteSink& sink, const TerminalOptions& options) {
  auto renderer = std::make_unique<Renderer>(sink, options.mode);
  renderer->SetRepeat(options.repeat);
  return renderer;
}

// While the user's colours may be asked for or are fading, the user's
// screen stays in view; the alternate screen comes with the first frame.
TerminalSetup::Screen FirstScreen(bool userScreenStaysForNow) {
  return userScreenStaysForNow ? TerminalSetup::Screen::kMainUntilAlternate : TerminalSetup::Screen::kAlternate;
}

// A poll timeout in milliseconds until `wake` (-1: none).
int TimeoutUntil(TimePoint wake, TimePoint now) {
  if (wake == TimePoint::max()) return -1;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
  return static_cast<int>(wait < 0 ? 0 : wait > 3600000 ? 3600000 : wait);
}

class TerminalBackend final : public Backend, private KeyEvents {
 public:
  explicit TerminalBackend(const TerminalOptions& options)
      : options_(options),
        sink_(options.ttyFd, false),
        frames_(options.ttyFd, true),
        renderer_(MakeRenderer(frames_, options)),
        last_(std::make_unique<Display>()),
        view_(std::make_unique<Display>()),
        finalText_(std::make_unique<std::array<char, kFinalScreenSize>>()) {
    // Never held by a terminal that stops reading (see tty_output.h).
    MakeNonBlocking(options_.ttyFd);
  }

  ~TerminalBackend() override {
    TerminalSetup::ShowNothingAfterEmergencyRestore();
    if (!finished_) {
      setup_.Leave();
      signals_.Uninstall();
    }
    TerminalOutbox().Drop();  // what a terminal that reads nothing never took
    close(options_.ttyFd);
  }

  bool Start() {
    if (!signals_.Install()) return false;
    if (!setup_.Enter(options_.ttyFd, FirstScreen(options_.mayAskColours))) {
      signals_.Uninstall();
      return false;
    }
    cooked_.Expect(setup_.TypedCooked());
    // Asked now, awaited only if the first frame shows nothing (a fade
    // first): a program that draws at once starts without the wait.
    if (fade_.Ask(options_.mayAskColours, sink_)) decoder_.ExpectReplies();
    else setup_.EnterAlternateScreen();
    TerminalSetup::ShowAfterEmergencyRestore(last_.get(), renderer_->mode(), finalText_->data(), finalText_->size());
    CheckSize();
    return true;
  }

  void Present(const Display& display) override {
    *last_ = display;
    haveLast_ = true;
    if (OnWayOut()) TakeSignals();
    Redraw();
  }

  void WaitInput(InputSink& sink, WaitReason, TimePoint deadline) override {
    BeginDelivery(sink);
    for (;;) {
      const TimePoint now = Now();
      decoder_.Flush(now, *this);
      if (fit_ == Fit::Notice) HoldWhileNotice();
      if (delivered_ || now >= deadline) return;
      if (!ttyOpen_ && (!ReadsKeysFd() || keysEnded_) && deadline == TimePoint::max()) {
        sink.EndOfInput();  // nothing could ever end this wait
        return;
      }
      TimePoint wake = deadline;
      if (std::optional<TimePoint> esc = decoder_.Deadline(); esc && *esc < wake) wake = *esc;
      Gather(TimeoutUntil(wake, now));
      if (delivered_) return;
    }
  }

  void PollInput(InputSink& sink) override {
    BeginDelivery(sink);
    decoder_.Flush(Now(), *this);
    Gather(0);
    if (fit_ == Fit::Notice) HoldWhileNotice();
  }

  TimePoint Now() override { return Clock::now(); }

  bool StandardOutputIsScreen() const override { return options_.standardOutputIsTty; }

  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override {
    WriteStandardOutputText(options_.outputFd, bytes, count);
    // A signal that came meanwhile ends the program, the terminal restored.
    if (OnWayOut()) TakeSignals();
  }

  void Beep() override { sink_.Write("\a", 1); }

  void Finish(const Display& display) override {
    if (finished_) return;
    // Replies still on their way would land in the shell. A signal while
    // they are awaited finishes (in EndBySignal) before this one goes on.
    if ((fade_.Asked() || fade_.RepliesPending()) && !OnWayOut()) AwaitColourReplies();
    if (finished_) return;
    finished_ = true;
    LeaveTerminal();
    const int pendingEnd = endingSignal_ != 0 ? endingSignal_ : PendingEndingSignal();
    signals_.Uninstall();
    const std::size_t length =
        FinalScreen(display, renderer_->mode(), finalText_->data(), finalText_->size());
    WriteToTerminal(options_.ttyFd, finalText_->data(), length);
    // A signal that came as the program ended still ends it, by that signal.
    if (pendingEnd != 0) {
      SignalRelay::RaiseWithDefault(pendingEnd);
      std::_Exit(128 + pendingEnd);
    }
  }

 private:
  bool ReadsKeysFd() const { return options_.keysFd >= 0; }

  // --- keys from the decoder (the terminal's) ---
  void Byte(std::uint8_t dosByte) override {
    if (ReadsKeysFd()) return;  // the keys come from the redirected input
    if (inputSink_ == nullptr) return early_.Key(dosByte);
    inputSink_->Key(dosByte);
    delivered_ = true;
  }
  void Break() override { GiveBreak(); }
  void Suspend() override {
    if (!signals_.SuspendIgnored()) jobs_.RequestSuspend();
  }
  void ColourReported(const ColourReport& report) override {
    fade_.Report(report);
    if (fade_.TakeLatePalette()) BeginPaletteMode();
  }
  void DeviceAttributesReported() override { fade_.AttributesReported(); }

  void GiveBreak() {
    if (inputSink_ == nullptr) return early_.Break();
    inputSink_->Break();
    delivered_ = breakGiven_ = true;
  }

  void BeginDelivery(InputSink& sink) {
    inputSink_ = &sink;
    delivered_ = false;
    // Once Ctrl-C is handed over, the notice holds nothing back any more:
    // the program is on its way out, and may look for keys before it goes.
    if (early_.HoldsBreak()) breakGiven_ = true;
    if (early_.DeliverTo(sink)) delivered_ = true;
    if (jobs_.SuspendPending()) SuspendNow();
  }

  // --- the colours of the user's screen ---

  // The first frame decides: one that shows nothing (a fade first) waits
  // for the colours; any other goes to the alternate screen at once.
  void SettleColourQueries(bool firstFrameBlank) {
    if (firstFrameBlank) AwaitColourReplies();
    const bool fading = fade_.Settle(firstFrameBlank);
    if (fade_.Restore() != nullptr) BeginPaletteMode();
    if (!fading) setup_.EnterAlternateScreen();
    // Ctrl-Z typed during the wait acts now, not at the next key.
    if (jobs_.SuspendPending() && !finished_) SuspendNow();
  }

  // The terminal reported its 16 palette entries: the PC's colours are
  // drawn through them, and every way out sets the user's back (the
  // restore covers each entry the palette mode sets).
  void BeginPaletteMode() {
    setup_.RestoreColoursOnExit(fade_.Restore());
    renderer_->SetPaletteMode(true);
  }

  // Waits a moment for the replies to the colour queries; Ctrl-C, Ctrl-Z
  // and the signals end the wait at once.
  void AwaitColourReplies() {
    const TimePoint deadline = Now() + UserScreenFade::kReplyWait;
    while (!fade_.RepliesDone() && !early_.NearlyFull() && !early_.HoldsBreak() &&
           !jobs_.SuspendPending()) {
      const TimePoint now = Now();
      if (now >= deadline) break;
      pollfd fds[2] = {{signals_.readFd(), POLLIN, 0}, {options_.ttyFd, POLLIN, 0}};
      if (poll(fds, 2, TimeoutUntil(deadline, now)) <= 0) continue;  // timeout, or a signal
      if (fds[0].revents & POLLIN) TakeSignals();
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        std::uint8_t bytes[kTtyReadSize];
        const ssize_t got = read(options_.ttyFd, bytes, sizeof bytes);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;  // noticed later
        if (got > 0) FeedTyped(bytes, static_cast<std::size_t>(got));
      }
    }
  }

  // The user's colours come back on the alternate screen, inside the
  // synchronized update the next frame ends, so the user's own screen
  // never flashes back at full brightness.
  void EndFadeOnScreen() {
    fade_.End();
    sink_.Write("\x1b[?2026h", 8);
    setup_.EnterAlternateScreen();
    sink_.Write(fade_.Restore(), fade_.RestoreLength());
    renderer_->Invalidate();
  }

  // --- frames ---

  // While the program has shown nothing, the fade darkens the user's own
  // screen; from the first thing shown, the alternate screen.
  void Show(const Display& display) {
    if (fade_.Asked()) SettleColourQueries(ShowsNothing(display));
    if (fit_ == Fit::Notice) return;
    if (fade_.Fading()) {
      if (fade_.FadeFrame(display, sink_)) return;
      EndFadeOnScreen();
    }
    if (fit_ == Fit::ShortView) {
      leftOutRow_ = RowToLeaveOut(display, leftOutRow_);
      MakeShortView(display, leftOutRow_, *view_);
      renderer_->Frame(*view_);
      return;
    }
    renderer_->Frame(display);
  }

  // A frame is drawn only once the terminal has taken the last one, from
  // the screen as it is then; meanwhile the rows of the last frame that
  // have not begun to go out wait no more, and the wait for a key feeds
  // the terminal (Gather).
  void Redraw() {
    if (!haveLast_) return;
    if (!SendWaiting(options_.ttyFd)) {
      deferred_ = true;
      TerminalOutbox().CutStaleRows(*renderer_);
      return;
    }
    deferred_ = false;
    Show(*last_);
  }

  // Output waited and the terminal has room again.
  void FeedTerminal() {
    if (SendWaiting(options_.ttyFd) && deferred_) Redraw();
  }

  // What the terminal is still to get of the last frame is of no use once
  // it is ours no more (a suspend, the end): the screen is drawn afresh,
  // or left, after it.
  void LeaveTerminal() {
    TerminalOutbox().CutStaleRows(*renderer_);
    setup_.Leave();
  }

  // Below 80x24 a notice instead of the screen; 24 rows get the short
  // view. The screen returns whole once the terminal is large enough.
  void CheckSize(bool resized = false) {
    winsize size{};
    int columns = kColumns, rows = kRows;
    if (ioctl(options_.ttyFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
    const bool changed = columns != columns_ || rows != rows_;
    columns_ = columns;
    rows_ = rows;
    renderer_->SetTerminalColumns(columns);
    renderer_->SetTerminalRows(rows);
    const Fit fit = FitFor(columns, rows);
    const Fit before = fit_;
    fit_ = fit;
    if (fit == Fit::Notice) {
      // The notice belongs on the alternate screen, never over the user's own.
      if (fade_.Asked()) SettleColourQueries(false);
      if (fade_.Fading()) EndFadeOnScreen();
      if (changed || resized || before != Fit::Notice) {
        TerminalOutbox().CutStaleRows(*renderer_);  // the notice need not wait for them
        char notice[kNoticeSize];
        sink_.Write(notice, FormatNotice(columns_, rows_, notice, sizeof notice));
      }
      renderer_->Invalidate();
      return;
    }
    if (changed || resized || before != fit) {
      renderer_->Invalidate();
      Redraw();
    }
  }

  // While the notice shows, the program waits: keys go on into the
  // keyboard buffer and are acted on once the screen shows again; Ctrl-C
  // (and the end of input) is handed over at once.
  void HoldWhileNotice() {
    while (fit_ == Fit::Notice && !breakGiven_ && !inputEnded_) {
      const TimePoint now = Now();
      decoder_.Flush(now, *this);
      const std::optional<TimePoint> esc = decoder_.Deadline();
      Gather(esc ? TimeoutUntil(*esc, now) : -1);
    }
  }

  // --- the POSIX loop ---

  // One wait in poll() on the signals, the terminal (its keys, and room
  // for output that waits) and a redirected input.
  void Gather(int timeoutMs) {
    pollfd fds[3];
    nfds_t count = 0;
    fds[count++] = {signals_.readFd(), POLLIN, 0};
    const nfds_t ttyIndex = ttyOpen_ ? count++ : 3;
    const bool outputWaits = ttyOpen_ && !TerminalOutbox().Empty();
    if (ttyOpen_) fds[ttyIndex] = {options_.ttyFd, static_cast<short>(outputWaits ? POLLIN | POLLOUT : POLLIN), 0};
    const bool readKeys = ReadsKeysFd() && !keysEnded_;
    const nfds_t keysIndex = readKeys ? count++ : 3;
    if (readKeys) fds[keysIndex] = {options_.keysFd, POLLIN, 0};
    if (poll(fds, count, timeoutMs) <= 0) return;  // timeout, or a signal noted in the pipe

    if (outputWaits && (fds[ttyIndex].revents & POLLOUT)) FeedTerminal();

    if (fds[0].revents & POLLIN) TakeSignals();
    if (ttyIndex < count && (fds[ttyIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::uint8_t bytes[kTtyReadSize];
      const ssize_t got = read(options_.ttyFd, bytes, sizeof bytes);
      if (got > 0) {
        FeedTyped(bytes, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // Hung up: whether the hangup's signal or its end of file comes
        // first, the program ends as SIGHUP ends it; ignoring SIGHUP (as
        // under nohup) makes it the end of input instead.
        ttyOpen_ = false;
        if (!signals_.LeftIgnored(SIGHUP)) EndBySignal(SIGHUP);
        if (!ReadsKeysFd()) EndInput();
      }
    }
    if (keysIndex < count && (fds[keysIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
      std::uint8_t bytes[kTtyReadSize];
      const ssize_t got = read(options_.keysFd, bytes, sizeof bytes);
      if (got > 0) {
        // Already DOS bytes; 03h is Ctrl-Break, as without a terminal.
        stdinKeys_.Feed(bytes, static_cast<std::size_t>(got), *inputSink_);
        delivered_ = true;
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        keysEnded_ = true;
        EndInput();
      }
    }
    if (jobs_.SuspendPending()) SuspendNow();
  }

  void FeedTyped(std::uint8_t* bytes, std::size_t count) {
    cooked_.Mend(bytes, count);
    decoder_.Feed(bytes, count, Now(), *this);
  }

  void EndInput() {
    inputEnded_ = true;
    if (inputSink_ != nullptr) inputSink_->EndOfInput();
    delivered_ = true;
  }

  // The signals noted in the self-pipe, acted on in the main line.
  void TakeSignals() {
    while (int signal = signals_.Next()) {
      switch (signal) {
        // Drawn again even at the size it had: resizes in between may have
        // cut the terminal's content.
        case SIGWINCH: CheckSize(/*resized=*/true); break;
        case SIGINT: GiveBreak(); break;  // sent by kill: the same as Ctrl-C
        case SIGTSTP: jobs_.RequestSuspend(); break;
        case SIGCONT:
          if (jobs_.Continued()) {
            LeaveTerminal();
            EnterAgain();
          }
          break;
        default: EndBySignal(signal);
      }
    }
  }

  // The first noted signal that ends the program, left in the pipe
  // unread until now; 0 when none came.
  int PendingEndingSignal() {
    int found = 0;
    while (int signal = signals_.Next())
      if (found == 0 && signal != SIGINT && SignalRelay::Ends(signal)) found = signal;
    return found;
  }

  // Restores everything, then ends by the signal (in Finish).
  [[noreturn]] void EndBySignal(int signal) {
    BeginWayOut();
    endingSignal_ = signal;
    Finish(*last_);
    std::_Exit(128 + signal);  // should the signal not end us after all
  }

  // Ctrl-Z: the terminal as found while stopped, ours again on resume.
  void SuspendNow() {
    jobs_.Suspending();
    LeaveTerminal();
    SignalRelay::StopJob();
    signals_.Catch(SIGTSTP);
    EnterAgain();
  }

  void EnterAgain() {
    setup_.Enter(options_.ttyFd, FirstScreen(fade_.Fading()));
    cooked_.Expect(setup_.TypedCooked());  // typed while stopped, in the shell's modes
    fade_.Resent();
    renderer_->Invalidate();
    CheckSize();
    Redraw();
  }

  TerminalOptions options_;
  TtySink sink_;    // notices, beeps, the fade: never cut
  TtySink frames_;  // the renderer's
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Display> last_;
  std::unique_ptr<Display> view_;  // the 24-row view of last_
  std::unique_ptr<std::array<char, kFinalScreenSize>> finalText_;
  KeyDecoder decoder_;
  StdinKeys stdinKeys_;
  TerminalSetup setup_;
  SignalRelay signals_;
  EarlyKeys early_;
  CookedTyping cooked_;
  UserScreenFade fade_;
  JobControl jobs_;
  InputSink* inputSink_ = nullptr;
  bool delivered_ = false;
  bool breakGiven_ = false;
  bool inputEnded_ = false;
  bool haveLast_ = false;
  bool deferred_ = false;  // a frame waits for the terminal to take the last
  bool finished_ = false;
  bool ttyOpen_ = true;
  bool keysEnded_ = false;
  Fit fit_ = Fit::Whole;
  int columns_ = 0, rows_ = 0;
  int leftOutRow_ = -1;
  int endingSignal_ = 0;
};

}  // namespace

std::unique_ptr<Backend> OpenTerminalBackend(const TerminalOptions& options) {
  auto backend = std::make_unique<TerminalBackend>(options);
  if (!backend->Start()) {
    const int failure = errno;  // the reason, past the undoing
    backend.reset();
    errno = failure;
    return nullptr;
  }
  return backend;
}

void RestoreTerminalAtOnce() { TerminalSetup::EmergencyRestore(); }

}  // namespace console::terminal
