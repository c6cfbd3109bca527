#include "door/door_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#include "door/telnet.h"
#include "terminal/byte_sink.h"
#include "terminal/key_decoder.h"
#include "terminal/outbox.h"
#include "terminal/renderer.h"
#include "terminal/screen_fit.h"

namespace door {
namespace {

using console::Clock;
using console::TimePoint;
using console::terminal::Renderer;

// The kernel keeps little of our output queued on a socket, so that a
// slow link backs up into the door, where only the latest screen waits,
// not into the kernel, where every stale frame would.
constexpr int kSocketSendBuffer = 4096;

// How much may wait on the link at a time: what it carries in an
// eightieth of a second at the board's speed (ten bits a byte), at least
// 32 bytes, so that little stands between a key and its screen; a local
// session's (speed 0) is not limited.
long LinkChunk(long baud) { return baud <= 0 ? 0 : std::max(32L, baud / 800); }

// While a frame waits for the link to empty, or output for room on it,
// how often the link is looked at (the kernel tells when it has room for
// more, not when the link carried what it holds), in microseconds: every
// millisecond while it carries bytes away; more and more often, down to
// the fastest, while it is found to have carried all it was given (a link
// faster than the board said, which the small chunk would otherwise hold
// back); less and less often while it carries nothing (a caller whose
// terminal stopped reading), up to the most.
constexpr long kLinkRecheckUs = 1000;
constexpr long kLinkRecheckFastestUs = 125;
constexpr long kLinkRecheckMostUs = 64000;

// How long the last screen may take to get through as the door ends: a
// whole screen at 2,400 bit/s, with room to spare.
constexpr auto kFinishPatience = std::chrono::seconds(30);

int MillisecondsUntil(TimePoint when) {
  if (when == TimePoint::max()) return -1;
  const auto left = when - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
}

class DoorBackend final : public console::Backend, private console::terminal::KeyEvents {
 public:
  explicit DoorBackend(const DoorSession& session)
      : session_(session),
        outbox_(session.telnet ? EscapeTelnetData : nullptr),
        linkChunk_(LinkChunk(session.baud)),
        renderer_(outbox_, console::terminal::ColourMode::Ansi16),
        timeUpAt_(Clock::now() + std::chrono::seconds(session.secondsLeft)) {
    renderer_.SetAnsiBbs();
    keys_.SetBbsTerminal(true);
    // A caller who hangs up must not kill the door mid-write.
    std::signal(SIGPIPE, SIG_IGN);
    OpenOutput();
    if (session_.telnet) {
      setsockopt(session_.outputFd, SOL_SOCKET, SO_SNDBUF, &kSocketSendBuffer, sizeof kSocketSendBuffer);
    } else if (isatty(session_.inputFd) && tcgetattr(session_.inputFd, &savedModes_) == 0) {
      // A local session on a terminal: its keys as they are typed, each
      // byte as it comes (Ctrl-C as a byte, too). Never on a socket.
      termios raw = savedModes_;
      cfmakeraw(&raw);
      if (tcsetattr(session_.inputFd, TCSANOW, &raw) == 0) modesSet_ = true;
    }
  }

  ~DoorBackend() override { RestoreModes(); }

  void Present(const console::Display& display) override {
    latest_ = &display;
    TrySend();
    if (LinkBusy()) {
      // Drawn from the display as it is once the link is empty; the rows
      // of the last frame that have not gone out yet wait no more.
      deferred_ = true;
      outbox_.CutStaleRows(renderer_);
      return;
    }
    Draw();
  }

  void WaitInput(console::InputSink& sink, console::WaitReason reason, TimePoint deadline) override {
    sink_ = &sink;
    delivered_ = false;
    for (;;) {
      CheckTime();
      const TimePoint now = Clock::now();
      if (now >= deadline && reason != console::WaitReason::Key) return;
      if (ended_ && reason == console::WaitReason::Key && !sink.KeysWaiting()) {
        sink.EndOfInput();
        return;
      }
      TimePoint wake = std::min(deadline, timeUpAt_);
      if (std::optional<TimePoint> escape = keys_.Deadline()) wake = std::min(wake, *escape);
      const bool reading = !ended_ && !sink.KeysWaiting();
      Poll(reading, MillisecondsUntil(wake));
      if (std::optional<TimePoint> escape = keys_.Deadline(); escape && Clock::now() >= *escape)
        keys_.Flush(Clock::now(), *this);
      if (delivered_ || (reason != console::WaitReason::Key && Clock::now() >= deadline)) return;
    }
  }

  void PollInput(console::InputSink& sink) override {
    sink_ = &sink;
    CheckTime();
    Poll(!ended_ && !sink.KeysWaiting(), 0);
  }

  TimePoint Now() override { return Clock::now(); }
  bool StandardOutputIsScreen() const override { return true; }
  void WriteStandardOutput(const std::uint8_t*, std::size_t) override {}

  void Finish(const console::Display& display) override {
    latest_ = &display;
    const TimePoint giveUp = Clock::now() + kFinishPatience;
    // The last screen from the display as it is, after what is on its way.
    while (!outbox_.Empty() && !gone_ && Clock::now() < giveUp) WaitWritable(giveUp);
    Draw();
    outbox_.Write(Renderer::kAnsiBbsEnd.data(), Renderer::kAnsiBbsEnd.size());
    while (!outbox_.Empty() && !gone_ && Clock::now() < giveUp) WaitWritable(giveUp);
    RestoreModes();
  }

 private:
  // KeyEvents: the caller's keys.
  void Byte(std::uint8_t dosByte) override {
    sink_->Key(dosByte);
    delivered_ = true;
  }
  void Break() override {
    sink_->Break();
    delivered_ = true;
  }
  void Suspend() override {}  // no job control for a caller

  void CheckTime() {
    if (timeUpThrown_ || Clock::now() < timeUpAt_) return;
    timeUpThrown_ = true;
    ended_ = true;  // nothing more is read; the farewell needs no key
    throw TimeUp{};
  }

  void Draw() {
    deferred_ = false;
    if (latest_ == nullptr || gone_) return;
    if (shortView_) {
      leftOutRow_ = console::terminal::RowToLeaveOut(*latest_, leftOutRow_);
      console::terminal::MakeShortView(*latest_, leftOutRow_, *view_);
      renderer_.Frame(*view_);
    } else {
      renderer_.Frame(*latest_);
    }
    TrySend();
  }

  // The caller's telnet told its window size: 24 rows get the short view
  // (24 of the 25 rows, as on a terminal of 24 rows); 25 and more, and
  // anything smaller (a door can only draw), the whole screen. A size of
  // 0 is no size.
  void TakeCallerSize() {
    int columns = 0, rows = 0;
    if (!telnet_.TakeWindowSize(columns, rows) || columns == 0 || rows == 0) return;
    const bool shortView = console::terminal::FitFor(columns, rows) == console::terminal::Fit::ShortView;
    if (shortView == shortView_) return;
    shortView_ = shortView;
    renderer_.SetTerminalRows(shortView ? console::kRows - 1 : console::kRows);
    renderer_.Invalidate();
    deferred_ = true;
    if (!LinkBusy()) Draw();
  }

  // How long to the next look at a busy link (see kLinkRecheckUs).
  long NextRecheck() {
    const long waiting = Queued() + static_cast<long>(outbox_.size());
    if (carriedAll_)
      recheckUs_ = std::max(std::min(recheckUs_, kLinkRecheckUs) / 2, kLinkRecheckFastestUs);
    else if (waiting < lastWaiting_)
      recheckUs_ = kLinkRecheckUs;
    else
      recheckUs_ = std::min(recheckUs_ * 2, kLinkRecheckMostUs);
    lastWaiting_ = waiting;
    return recheckUs_;
  }

  // A look at the link after a wait: whether it carried all it was given
  // since the last look.
  void Look() {
    carriedAll_ = gaveSinceLook_ && Queued() == 0;
    gaveSinceLook_ = false;
  }

  // What waits in the kernel on the link, when it can tell.
  long Queued() const {
    int queued = 0;
    if (ioctl(outputFd_, TIOCOUTQ, &queued) == 0) return queued;
    if (ioctl(outputFd_, FIONREAD, &queued) == 0) return queued;
    return 0;
  }

  void TrySend() {
    while (!outbox_.Empty() && !gone_) {
      std::size_t count = outbox_.size();
      if (linkChunk_ > 0) {
        const long queued = Queued();
        if (queued >= linkChunk_) return;
        count = std::min(count, static_cast<std::size_t>(linkChunk_ - queued));
      }
      const ssize_t sent = outputIsSocket_ ? send(outputFd_, outbox_.data(), count, MSG_NOSIGNAL | MSG_DONTWAIT)
                                           : write(outputFd_, outbox_.data(), count);
      if (sent > 0) {
        outbox_.Sent(static_cast<std::size_t>(sent));
        gaveSinceLook_ = true;
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      Hangup();  // the caller is gone
    }
  }

  // The last frame is still on its way: in the door's outbox, or queued
  // in the kernel (on a socket, a pipe or a terminal; elsewhere the kernel
  // cannot tell, and the link counts as empty once it took everything).
  // A quarter of a chunk still on its way counts as done: the next frame
  // queues behind that little, not behind the time the last bytes take.
  bool LinkBusy() const { return !gone_ && (!outbox_.Empty() || Queued() > linkChunk_ / 4); }

  void WaitWritable(TimePoint until) {
    pollfd fd{outputFd_, POLLOUT, 0};
    const int recheckMs = static_cast<int>(kLinkRecheckUs / 1000);
    const int timeout = linkChunk_ > 0 ? std::min(recheckMs, MillisecondsUntil(until)) : MillisecondsUntil(until);
    poll(linkChunk_ > 0 ? nullptr : &fd, linkChunk_ > 0 ? 0 : 1, timeout);
    TrySend();
  }

  // Waits up to `timeoutMs` for a key (when `reading`) or for room for
  // the output that waits; a deferred frame is drawn as soon as the link
  // has taken the last one.
  void Poll(bool reading, int timeoutMs) {
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    int inputAt = -1, outputAt = -1;
    if (reading) {
      inputAt = static_cast<int>(count);
      fds[count++] = {session_.inputFd, POLLIN, 0};
    }
    // A link that takes a chunk at a time is looked at on a timer (the
    // kernel would report room long before the chunk went out).
    if (!outbox_.Empty() && !gone_ && linkChunk_ == 0) {
      outputAt = static_cast<int>(count);
      fds[count++] = {outputFd_, POLLOUT, 0};
    }
    long timeoutUs = timeoutMs < 0 ? -1 : timeoutMs * 1000L;
    const bool watching = deferred_ || (linkChunk_ > 0 && !outbox_.Empty());
    if (watching) {
      const long recheck = NextRecheck();
      if (timeoutUs < 0 || timeoutUs > recheck) timeoutUs = recheck;
    }
    const timespec wait{timeoutUs / 1000000, timeoutUs % 1000000 * 1000};
    const int ready = ppoll(count > 0 ? fds.data() : nullptr, count, timeoutUs < 0 ? nullptr : &wait, nullptr);
    if (linkChunk_ > 0) Look();
    if (linkChunk_ > 0 || (outputAt >= 0 && ready > 0 && fds[static_cast<std::size_t>(outputAt)].revents != 0))
      TrySend();
    if (deferred_ && !LinkBusy()) Draw();
    if (inputAt >= 0 && ready > 0 && fds[static_cast<std::size_t>(inputAt)].revents != 0) Read();
  }

  void Read() {
    std::array<std::uint8_t, 256> bytes;
    const ssize_t got = session_.telnet ? recv(session_.inputFd, bytes.data(), bytes.size(), MSG_DONTWAIT)
                                        : read(session_.inputFd, bytes.data(), bytes.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
      Hangup();
      return;
    }
    std::size_t count = static_cast<std::size_t>(got);
    std::array<std::uint8_t, 256> data;
    const std::uint8_t* keys = bytes.data();
    if (session_.telnet) {
      count = telnet_.Feed(bytes.data(), count, data.data());
      keys = data.data();
      TakeCallerSize();
    }
    keys_.Feed(keys, count, Clock::now(), *this);
  }

  void Hangup() {
    if (!ended_ && sink_ != nullptr) {
      sink_->EndOfInput();
      delivered_ = true;
    }
    ended_ = true;
    gone_ = true;
    outbox_.Drop();
  }

  // Output that never waits, without touching what the board shares with
  // the door: a socket is sent to with MSG_DONTWAIT; a pipe or terminal
  // gets an open file description of the door's own, non-blocking; a
  // file never waits. Only where none of these works are the shared
  // flags changed (and given back on the ways out the door sees).
  void OpenOutput() {
    outputFd_ = session_.outputFd;
    struct stat file {};
    if (fstat(outputFd_, &file) != 0) return;
    if (S_ISSOCK(file.st_mode)) {
      outputIsSocket_ = true;
      return;
    }
    if (S_ISREG(file.st_mode)) return;
    if (S_ISFIFO(file.st_mode) || S_ISCHR(file.st_mode)) {
      char path[48];
      std::snprintf(path, sizeof path, "/proc/self/fd/%d", outputFd_);
      const int own = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (own >= 0) {
        outputFd_ = own;
        return;
      }
    }
    outputFlags_ = fcntl(outputFd_, F_GETFL);
    if (outputFlags_ >= 0) fcntl(outputFd_, F_SETFL, outputFlags_ | O_NONBLOCK);
  }

  void RestoreModes() {
    if (modesSet_) tcsetattr(session_.inputFd, TCSANOW, &savedModes_);
    modesSet_ = false;
    if (outputFlags_ >= 0) fcntl(outputFd_, F_SETFL, outputFlags_);
    outputFlags_ = -1;
    if (outputFd_ != session_.outputFd) close(outputFd_);
    outputFd_ = session_.outputFd;
  }

  DoorSession session_;
  console::terminal::Outbox outbox_;  // a frame's bytes, each FFh doubled on a telnet link
  long linkChunk_;  // 0: the link takes what the kernel will
  long recheckUs_ = kLinkRecheckUs;
  bool gaveSinceLook_ = false;  // the link was given bytes since the last look
  bool carriedAll_ = false;     // and at the last look it had carried them all
  long lastWaiting_ = -1;  // what waited on the link at the last look
  Renderer renderer_;
  console::terminal::KeyDecoder keys_;
  TelnetInput telnet_;
  TimePoint timeUpAt_;
  bool timeUpThrown_ = false;
  const console::Display* latest_ = nullptr;
  bool shortView_ = false;
  int leftOutRow_ = -1;
  std::unique_ptr<console::Display> view_ = std::make_unique<console::Display>();  // the short view's screen
  bool deferred_ = false;
  console::InputSink* sink_ = nullptr;
  bool delivered_ = false;
  bool ended_ = false;  // no key can come: hung up, or the time is up
  bool gone_ = false;   // the caller hung up: nothing more is sent
  int outputFd_ = -1;
  bool outputIsSocket_ = false;
  int outputFlags_ = -1;  // the board's flags, where they had to change
  termios savedModes_{};
  bool modesSet_ = false;
};

}  // namespace

std::unique_ptr<console::Backend> MakeDoorBackend(const DoorSession& session) {
  return std::make_unique<DoorBackend>(session);
}

}  // namespace door
