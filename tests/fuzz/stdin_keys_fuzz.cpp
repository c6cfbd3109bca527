// The standard-input key reader on arbitrary bytes: one event per byte,
// Ctrl-Break only for a 03h that is not a scan code, and the same events
// however the bytes are split into reads (the first two bytes pick where).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/stdin_keys.h"
#include "split_input.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr int kBreak = -1;

class Recorder : public console::InputSink {
 public:
  void Key(std::uint8_t dosByte) override { events.push_back(dosByte); }
  void Break() override { events.push_back(kBreak); }
  void EndOfInput() override { std::abort(); }  // the reader never decides that
  std::vector<int> events;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SplitInput input = ReadSplitInput(data, size);
  if (!input.ok) return 0;
  const std::uint8_t* bytes = input.bytes;
  size = input.size;

  console::StdinKeys whole;
  Recorder once;
  whole.Feed(bytes, size, once);
  Check(once.events.size() == size);
  bool scanCodeNext = false;
  for (std::size_t i = 0; i < size; ++i) {
    const bool isBreak = bytes[i] == 0x03 && !scanCodeNext;
    Check(once.events[i] == (isBreak ? kBreak : bytes[i]));
    scanCodeNext = !scanCodeNext && bytes[i] == 0;
  }

  console::StdinKeys split;
  Recorder twice;
  const std::size_t at = input.split;
  split.Feed(bytes, at, twice);
  split.Feed(bytes + at, size - at, twice);
  Check(twice.events == once.events);
  return 0;
}
