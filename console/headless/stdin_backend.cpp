#include "headless/stdin_backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "console/cp437.h"

namespace console {
namespace {

constexpr std::uint8_t kCtrlC = 0x03;

class StdinBackend final : public Backend {
 public:
  void Present(const Display&) override {}

  void WaitInput(InputSink& sink, TimePoint deadline) override {
    if (ended_ || sink.KeysWaiting()) {
      // Nothing to read (or the program has not read what it has): only time passes.
      if (deadline == TimePoint::max()) {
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

  // Code page 437 glyphs as UTF-8; DOS line ends become "\n".
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override {
    std::array<char, 768> text;
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (used + 3 > text.size()) {
        WriteAll(text.data(), used);
        used = 0;
      }
      if (bytes[i] == '\r') continue;
      if (bytes[i] == '\n') {
        text[used++] = '\n';
      } else {
        used += Cp437ToUtf8(bytes[i], text.data() + used);
      }
    }
    WriteAll(text.data(), used);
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
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[static_cast<std::size_t>(i)] == kCtrlC) {
        sink.Break();
      } else {
        sink.Key(bytes[static_cast<std::size_t>(i)]);
      }
    }
  }

  static void WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = write(STDOUT_FILENO, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // a closed pipe: the output has nowhere to go
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeStdinBackend() { return std::make_unique<StdinBackend>(); }

}  // namespace console
