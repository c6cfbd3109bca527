// The backend of the browser edition: frames go to the page's canvas as
// 720x400 RGBA pixels, keys come from the page's keyboard events, and every
// wait hands control back to the browser (Asyncify) until a key, the
// deadline or the next blink change, so a waiting program costs nothing.
#pragma once

#include <cstdint>
#include <span>

#include "console/backend.h"
#include "console/pc.h"
#include "web/rasterizer.h"

namespace console::web {

class PageBackend : public Backend {
 public:
  PageBackend();

  void Present(const Display& display) override;
  void WaitInput(InputSink& sink, WaitReason reason, TimePoint deadline) override;
  void PollInput(InputSink& sink) override;
  TimePoint Now() override { return Clock::now(); }
  bool StandardOutputIsScreen() const override { return true; }  // the page has no other
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override;
  void Finish(const Display& display) override;

 private:
  bool Deliver(InputSink& sink);
  void Show(BlinkPhase phase);
  BlinkPhase PhaseAt(TimePoint time) const;
  TimePoint NextBlinkChange(TimePoint now) const;

  TimePoint blinkStart_;
  Display shown_{};         // what the program shows now
  Display drawn_{};         // what the framebuffer holds, drawn in drawnPhase_
  BlinkPhase drawnPhase_{};
  bool anyShown_ = false;
  bool finished_ = false;
  int blinkPeriod_ = 0;  // frames; 0 while nothing on the screen blinks
};

// Runs `program` in the page to its end, which the page is told of; the
// program's instance then rests for good (the page starts a new one).
[[noreturn]] void RunOnPage(void (*program)(Pc& pc));

// Keys for the program as the keyboard would give them, read at its next
// key wait.
void QueueKeys(std::span<const std::uint8_t> bytes);

}  // namespace console::web
