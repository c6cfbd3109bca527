#include "headless/stdin_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "console/stdin_keys.h"
#include "console/fd_output.h"

namespace console {
namespace {

class StdinBackend final : public Backend {
 public:
  void Present(const Display&) override {}

  void WaitInput(InputSink& sink, WaitReason reason, TimePoint deadline) override {
    if (ended_ || sink.KeysWaiting()) {
      // Nothing to read (or the program has not read what it has): only time passes.
      if (reason == WaitReason::Key) {
        if (ended_) sink.EndOfInput();  // never wait for a key that cannot come
        return;
      }
      SleepUntil(deadline);
      return;
    }
    if (WaitReadable(TimeoutUntil(deadline))) ReadAvailable(sink);
  }

  void PollInput(InputSink& sink) override {
    if (!ended_ && !sink.KeysWaiting() && WaitReadable(0)) ReadAvailable(sink);
  }

  TimePoint Now() override { return Clock::now(); }

  bool StandardOutputIsScreen() const override { return false; }

  // Code page 437 glyphs as UTF-8, DOS line ends as "\n": the same text as
  // a redirected standard output beside a terminal.
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override {
    WriteStandardOutputText(STDOUT_FILENO, bytes, count);
  }

  void Finish(const Display&) override {}

 private:
  static int TimeoutUntil(TimePoint deadline) {
    if (deadline == TimePoint::max()) return -1;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up, so that the wait never ends before the deadline.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
  }

  static void SleepUntil(TimePoint deadline) {
    while (Clock::now() < deadline) poll(nullptr, 0, TimeoutUntil(deadline));
  }

  static bool WaitReadable(int timeoutMs) {
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    // An error or hang-up is reported by the read that follows.
    return ready > 0;
  }

  void ReadAvailable(InputSink& sink) {
    std::array<std::uint8_t, 256> bytes;
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got <= 0) {
      ended_ = true;
      sink.EndOfInput();
      return;
    }
    keys_.Feed(bytes.data(), static_cast<std::size_t>(got), sink);
  }

  StdinKeys keys_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeStdinBackend() { return std::make_unique<StdinBackend>(); }

}  // namespace console
