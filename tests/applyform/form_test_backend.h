// A headless backend for the form's tests. Unlike a plain script it lets a
// test decide when input arrives: keys can be added from a frame callback
// (a key pressed while the prompt sweeps, a break while a given question is
// asked), and input can stay open so that a key test does not see its end.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace applyform_test {

class FormTestBackend : public console::Backend {
 public:
  FormTestBackend(std::string_view keys, bool standardOutputIsScreen, bool inputStaysOpen);

  void AddKeys(std::string_view keys);
  void AddBreak();
  void EndInput() { inputStaysOpen_ = false; }

  std::function<void(const console::Display&)> onPresent;

  void Present(const console::Display& display) override;
  void WaitInput(console::InputSink& sink, console::TimePoint deadline) override;
  void PollInput(console::InputSink& sink) override;
  console::TimePoint Now() override { return now_; }
  bool StandardOutputIsScreen() const override { return stdoutIsScreen_; }
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) override;
  void Finish(const console::Display&) override {}

  const std::string& standardOutput() const { return stdout_; }
  console::TimePoint start() const { return start_; }

 private:
  struct Event {
    bool isBreak;
    std::uint8_t byte;
  };
  bool DeliverAll(console::InputSink& sink);

  std::deque<Event> events_;
  bool stdoutIsScreen_;
  bool inputStaysOpen_;
  bool endDelivered_ = false;
  console::TimePoint start_;
  console::TimePoint now_;
  std::string stdout_;
};

}  // namespace applyform_test
