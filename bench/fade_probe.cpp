/*
 * Measures one run of the form's palette fade: elapsed time, process CPU time, frames and output
 * bytes. The backend renders each presented display into a byte counter and sleeps until the real
 * deadlines, so waiting shows in the elapsed time but hardly in the CPU time. ProbeFade draws the
 * form first and takes the fade's figures as differences.
 */
#include "bench/fade_probe.h"

#include <time.h>

#include <chrono>
#include <memory>
#include <type_traits>

#include "applyform/form_screen.h"
#include "applyform/screen_effects.h"
#include "bench/byte_counter.h"
#include "console/pc.h"
#include "applyform/text_window.h"
#include "terminal/renderer.h"

namespace bench {
namespace {

// Real time, no keys; sleeps in the OS as the terminal backend does.
class RealClockBackend final : public console::Backend {
 public:
  // As the terminal backend draws where the terminal reported its palette.
  RealClockBackend() : renderer_(counter_, console::terminal::ColourMode::Palette256) { renderer_.SetPaletteMode(true); }

  void Present(const console::Display& display) override {
    renderer_.Frame(display);
    ++frames_;
  }
  void WaitInput(console::InputSink&, console::WaitReason, console::TimePoint deadline) override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch());
    // With no keys to come, a wait without a usable deadline would never end, so it returns at
    // once.
    if (ns.count() <= 0 || deadline == console::TimePoint::max()) return;
    // 2,500,000,000 ns becomes 2 s and 500,000,000 ns. The time is absolute, so drawing time does
    // not lengthen the sleep and a past deadline returns immediately.
    timespec t{static_cast<time_t>(ns.count() / 1'000'000'000), static_cast<long>(ns.count() % 1'000'000'000)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
  }
  void PollInput(console::InputSink&) override {}
  console::TimePoint Now() override { return console::Clock::now(); }
  bool StandardOutputIsScreen() const override { return true; }
  void WriteStandardOutput(const std::uint8_t*, std::size_t) override {}
  void Finish(const console::Display&) override {}

  int frames() const { return frames_; }
  std::uint64_t bytes() const { return counter_.bytes(); }

 private:
  // Must stay declared before renderer_, whose constructor is handed this counter: members are
  // built in declaration order.
  ByteCounter counter_;
  console::terminal::Renderer renderer_;
  int frames_ = 0;
};

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

FadeFigures ProbeFade() {
  static_assert(std::is_same_v<console::Clock, std::chrono::steady_clock>,
                "the backend sleeps on CLOCK_MONOTONIC");
  auto backend = std::make_unique<RealClockBackend>();
  auto pc = std::make_unique<console::Pc>(*backend);
  applyform::TextWindow window(*pc);
  applyform::FormScreen(window);  // something to fade
  // Puts the first full drawing of the form ahead of the starting counts.
  pc->Present();
  const int framesBefore = backend->frames();
  const std::uint64_t bytesBefore = backend->bytes();
  FadeFigures f;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = ProcessCpuMs();
  applyform::PaletteFade(window);
  f.cpuMs = ProcessCpuMs() - cpu0;
  f.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  f.frames = backend->frames() - framesBefore;
  f.bytes = backend->bytes() - bytesBefore;
  return f;
}

}  // namespace bench
