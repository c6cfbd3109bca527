/*
 * Sits between the reader and the inner backend in one of two states. During a replay, waits and
 * polls are answered from the kept keys and frames are withheld. Otherwise calls go on to the
 * inner backend, with a KeptKeys wrapped round the reader's sink to note what passes.
 */
#include "tools/issuec/preview_backend.h"

#include <algorithm>
#include <chrono>

namespace issuec {
namespace {

constexpr std::chrono::milliseconds kLookEvery{100};

// Passes the user's input on to the PC, keeping the keys.
class KeptKeys final : public console::InputSink {
 public:
  KeptKeys(console::InputSink& sink, std::vector<std::uint8_t>* keys) : sink_(sink), keys_(keys) {}
  void Key(std::uint8_t dosByte) override {
    if (keys_) keys_->push_back(dosByte);
    sink_.Key(dosByte);
    delivered_ = true;
  }
  void Break() override {
    sink_.Break();
    delivered_ = true;
  }
  void EndOfInput() override {
    sink_.EndOfInput();
    delivered_ = true;
  }
  bool KeysWaiting() const override { return sink_.KeysWaiting(); }
  bool Delivered() const { return delivered_; }

 private:
  console::InputSink& sink_;
  std::vector<std::uint8_t>* keys_;
  bool delivered_ = false;
};

}  // namespace

void PreviewBackend::Present(const console::Display& display) {
  if (!Replaying()) inner_->Present(display);
}

void PreviewBackend::WaitInput(console::InputSink& sink, console::WaitReason reason, console::TimePoint deadline) {
  if (Replaying()) {
    // One key is handed out per call, whatever the reason or deadline. With three keys kept, the
    // third call ends the replay, so the next Present is drawn and the fourth wait is live.
    sink.Key(keys_[replayed_++]);
    return;
  }
  KeptKeys kept(sink, recording_ ? &keys_ : nullptr);
  if (reason != console::WaitReason::Key) {
    inner_->WaitInput(kept, reason, deadline);
    return;
  }
  for (;;) {
    // When nothing comes, a deadline 250 ms away is waited for in slices of 100, 100 and 50 ms.
    inner_->WaitInput(kept, reason, std::min(deadline, inner_->Now() + kLookEvery));
    // Input is tested before the sources, so a key already given to the sink is not cut off by the
    // exception.
    if (kept.Delivered()) return;
    if (sourcesChanged_()) throw SourcesChanged{};
    if (inner_->Now() >= deadline) return;
  }
}

void PreviewBackend::PollInput(console::InputSink& sink) {
  if (Replaying()) {
    sink.Key(keys_[replayed_++]);
    return;
  }
  KeptKeys kept(sink, recording_ ? &keys_ : nullptr);
  inner_->PollInput(kept);
}

}  // namespace issuec
