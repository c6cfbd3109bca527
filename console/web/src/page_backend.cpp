#include "web/page_backend.h"

#include <emscripten.h>

#include <array>

#include "console/frame_clock.h"
#include "web/key_map.h"

// The page's side (web/zintra.js) is reached through Module.zintraPage.
// The pixels changed are those of the rectangle x, y, width, height.
EM_JS(void, zintra_page_present, (const void* pixels, int dacSum, int x, int y, int width, int height), {
  Module.zintraPage.present(Module.HEAPU8, pixels, dacSum, x, y, width, height);
});
EM_JS(void, zintra_page_finished, (int broken, int exitCode), {
  Module.zintraPage.finished(broken, exitCode);
});
EM_JS(void, zintra_page_wake, (), {
  const wake = Module.zintraWake;
  Module.zintraWake = null;
  if (wake) wake();
});
// Hands control to the browser until a key arrives or `milliseconds`
// pass (never, when negative).
EM_ASYNC_JS(void, zintra_page_wait, (double milliseconds), {
  // A page that has moved on to a new run leaves this one waiting for good.
  if (Module.zintraPage.stopped) await new Promise(() => {});
  await new Promise((resolve) => {
    let timer = 0;
    Module.zintraWake = () => { clearTimeout(timer); resolve(); };
    if (milliseconds >= 0) timer = setTimeout(Module.zintraWake, milliseconds);
  });
});
// The program has ended: its stack stays unwound for good.
EM_ASYNC_JS(void, zintra_page_rest, (), {
  await new Promise(() => {});
});

namespace console::web {
namespace {

// What the keyboard handlers deliver between two turns of the program:
// DOS bytes, and kBreak for Ctrl-Break.
constexpr std::uint16_t kBreak = 0x100;
struct InputQueue {
  std::array<std::uint16_t, 1024> ring{};
  std::size_t head = 0, count = 0;
  void Push(std::uint16_t event) {
    if (count == ring.size()) return;  // a full buffer drops the key, as the BIOS does
    ring[(head + count++) % ring.size()] = event;
  }
  std::uint16_t Pop() {
    const std::uint16_t event = ring[head];
    head = (head + 1) % ring.size();
    --count;
    return event;
  }
};

InputQueue queue;
Framebuffer framebuffer;
char keyText[32];

int DacSum(const Display& display) {
  int sum = 0;
  for (const DacColour& c : display.dac) sum += c.red + c.green + c.blue;
  return sum;
}

double MillisecondsUntil(TimePoint now, TimePoint deadline) {
  return std::chrono::duration<double, std::milli>(deadline - now).count();
}

}  // namespace

PageBackend::PageBackend() : blinkStart_(Clock::now()) {}

BlinkPhase PageBackend::PhaseAt(TimePoint time) const {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time - blinkStart_).count();
  return BlinkPhaseAtFrame(FrameAt(nanos));
}

TimePoint PageBackend::NextBlinkChange(TimePoint now) const {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - blinkStart_).count();
  const std::int64_t next = (FrameAt(nanos) / blinkPeriod_ + 1) * blinkPeriod_;
  const std::int64_t at = FrameStartNanos(next);
  return blinkStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(at));
}

// Draws and sends only the cells that look different from the frame the
// page has; a frame like the last costs nothing.
void PageBackend::Show(BlinkPhase phase) {
  const CellRect changed = anyShown_ ? ChangedCells(drawn_, drawnPhase_, shown_, phase) : kWholeScreen;
  if (changed.Empty()) return;
  Rasterize(shown_, phase, framebuffer, changed);
  drawn_ = shown_;
  drawnPhase_ = phase;
  anyShown_ = true;
  zintra_page_present(framebuffer.data(), DacSum(shown_), changed.left * kGlyphWidth, changed.top * kGlyphHeight,
                      (changed.right - changed.left + 1) * kGlyphWidth,
                      (changed.bottom - changed.top + 1) * kGlyphHeight);
}

void PageBackend::Present(const Display& display) {
  if (finished_) return;
  shown_ = display;
  blinkPeriod_ = BlinkPeriodFrames(display);
  Show(PhaseAt(Now()));
}

bool PageBackend::Deliver(InputSink& sink) {
  const bool any = queue.count > 0;
  while (queue.count > 0) {
    const std::uint16_t event = queue.Pop();
    if (event == kBreak)
      sink.Break();
    else
      sink.Key(static_cast<std::uint8_t>(event));
  }
  return any;
}

// Every wait is the same here: a key wait's deadline is TimePoint::max(),
// a pause's and a retrace edge's a timer.
void PageBackend::WaitInput(InputSink& sink, WaitReason, TimePoint deadline) {
  for (;;) {
    if (Deliver(sink)) return;
    const TimePoint now = Now();
    if (now >= deadline) return;
    TimePoint wake = deadline;
    if (blinkPeriod_ > 0) wake = std::min(wake, NextBlinkChange(now));
    zintra_page_wait(wake == TimePoint::max() ? -1.0 : MillisecondsUntil(now, wake));
    if (blinkPeriod_ > 0) {
      Show(PhaseAt(Now()));  // the blink's own redraw, if the phase moved on
    }
  }
}

void PageBackend::PollInput(InputSink& sink) { Deliver(sink); }

// Never called: standard output is the screen (teletype onto the display).
void PageBackend::WriteStandardOutput(const std::uint8_t*, std::size_t) {}

void PageBackend::Finish(const Display& display) {
  // The last screen stays, without a cursor: no program owns it now.
  shown_ = display;
  shown_.cursorShape = 0x2000;
  blinkPeriod_ = 0;
  Show(BlinkPhase{true, false});
  finished_ = true;
}

namespace {

PageBackend* pageBackend = nullptr;

[[noreturn]] void EndOnPage(Pc& pc, const ProgramEnd& end) {
  const bool broken = end.kind == ProgramEnd::Kind::Break;
  if (broken) {
    // What DOS's own break handling prints before it ends the program.
    static constexpr std::uint8_t kCaret[] = {'^', 'C', '\r', '\n'};
    pc.WriteStandardOutput(kCaret, sizeof kCaret);
  }
  pageBackend->Finish(pc.display());
  zintra_page_finished(broken ? 1 : 0, broken ? 0 : end.exitCode);
  for (;;) zintra_page_rest();
}

}  // namespace

void RunOnPage(void (*program)(Pc& pc)) {
  static PageBackend backend;
  pageBackend = &backend;
  static Pc pc(backend);
  pc.SetEndHandler(EndOnPage);
  program(pc);
  EndOnPage(pc, ProgramEnd{ProgramEnd::Kind::Exit, 0});
}

void QueueKeys(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) queue.Push(byte);
  zintra_page_wake();
}

}  // namespace console::web

// --- called by the page ---

extern "C" {

// Where the page writes KeyboardEvent.key as UTF-8 (NUL-terminated).
EMSCRIPTEN_KEEPALIVE char* zintra_key_text() { return console::web::keyText; }

// A keydown with the text in zintra_key_text() and the modifiers as bits
// (1 Shift, 2 Ctrl, 4 Alt, 8 Meta). Returns 1 when it is a PC key, which the
// page then keeps from the browser.
EMSCRIPTEN_KEEPALIVE int zintra_key(int modifiers) {
  using namespace console::web;
  keyText[sizeof keyText - 1] = '\0';
  const DosKey key = MapKey(KeyPress{keyText, (modifiers & 1) != 0, (modifiers & 2) != 0,
                                     (modifiers & 4) != 0, (modifiers & 8) != 0});
  if (key.kind == DosKey::Kind::None) return 0;
  if (key.kind == DosKey::Kind::Break) {
    queue.Push(kBreak);
  } else {
    for (int i = 0; i < key.count; ++i) queue.Push(key.bytes[i]);
  }
  zintra_page_wake();
  return 1;
}

// Ctrl-Break from the page's own control.
EMSCRIPTEN_KEEPALIVE void zintra_break() {
  console::web::queue.Push(console::web::kBreak);
  zintra_page_wake();
}

}  // extern "C"
