// The preview's layer over the terminal backend: it keeps every key the
// reader was given, so that after a source is saved the reader can run
// again on the new issue and be brought, unseen, to where the user was;
// and while the reader waits for a key it looks at the sources every
// 100 ms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/backend.h"

namespace issuec {

// Thrown out of a key wait when a source changed: it unwinds the reader.
struct SourcesChanged {};

class PreviewBackend final : public console::Backend {
 public:
  PreviewBackend(std::unique_ptr<console::Backend> inner, std::function<bool()> sourcesChanged)
      : inner_(std::move(inner)), sourcesChanged_(std::move(sourcesChanged)) {}

  // Keys as if typed first (those that open the entry to start at).
  void Record(const std::vector<std::uint8_t>& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // The next waits hand out every key kept so far, showing nothing until
  // the last one is read.
  void StartReplay() {
    replayed_ = 0;
    replayEnd_ = keys_.size();
  }
  // Keys read meanwhile are kept for the next replay, or (off) dropped.
  void SetRecording(bool on) { recording_ = on; }

  void Present(const console::Display& display) override;
  void WaitInput(console::InputSink& sink, console::WaitReason reason, console::TimePoint deadline) override;
  void PollInput(console::InputSink& sink) override;
  console::TimePoint Now() override { return inner_->Now(); }
  bool StandardOutputIsScreen() const override { return inner_->StandardOutputIsScreen(); }
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override {
    inner_->WriteStandardOutput(bytes, count);
  }
  void Beep() override { inner_->Beep(); }
  void Finish(const console::Display& display) override { inner_->Finish(display); }

 private:
  bool Replaying() const { return replayed_ < replayEnd_; }

  std::unique_ptr<console::Backend> inner_;
  std::function<bool()> sourcesChanged_;
  std::vector<std::uint8_t> keys_;
  std::size_t replayed_ = 0, replayEnd_ = 0;  // the keys of this replay
  bool recording_ = true;
};

}  // namespace issuec
