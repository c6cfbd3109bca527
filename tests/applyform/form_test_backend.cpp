#include "form_test_backend.h"

namespace applyform_test {

FormTestBackend::FormTestBackend(std::string_view keys, bool standardOutputIsScreen, bool inputStaysOpen)
    : stdoutIsScreen_(standardOutputIsScreen),
      inputStaysOpen_(inputStaysOpen),
      start_(console::TimePoint{} + std::chrono::hours(1)),
      now_(start_) {
  AddKeys(keys);
}

void FormTestBackend::AddKeys(std::string_view keys) {
  for (char c : keys) events_.push_back({false, static_cast<std::uint8_t>(c)});
}

void FormTestBackend::AddBreak() { events_.push_back({true, 0}); }

void FormTestBackend::Present(const console::Display& display) {
  if (onPresent) onPresent(display);
}

bool FormTestBackend::DeliverAll(console::InputSink& sink) {
  bool delivered = false;
  while (!events_.empty()) {
    const Event e = events_.front();
    // A user breaks (or stops typing) only after the program read what came before.
    if (e.isBreak && sink.KeysWaiting()) return delivered;
    events_.pop_front();
    if (e.isBreak) {
      sink.Break();
    } else {
      sink.Key(e.byte);
    }
    delivered = true;
  }
  if (!delivered && !inputStaysOpen_ && !endDelivered_ && !sink.KeysWaiting()) {
    sink.EndOfInput();
    endDelivered_ = true;
    delivered = true;
  }
  return delivered;
}

void FormTestBackend::WaitInput(console::InputSink& sink, console::TimePoint deadline) {
  if (DeliverAll(sink)) return;
  if (deadline - now_ > std::chrono::seconds(60)) {
    // A wait for a key that no test will ever send: end the input instead of hanging.
    inputStaysOpen_ = false;
    DeliverAll(sink);
    return;
  }
  if (deadline > now_) now_ = deadline;  // time passes only in waits
}

void FormTestBackend::PollInput(console::InputSink& sink) { DeliverAll(sink); }

void FormTestBackend::WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) {
  stdout_.append(reinterpret_cast<const char*>(bytes), count);
}

}  // namespace applyform_test
