// The terminal key decoder on arbitrary bytes. The first two bytes pick a
// split point: the rest fed whole, fed in two reads at that point and fed
// byte by byte (all at one moment) must give the same keys. Extended keys
// always arrive whole (0 and a scan code in one read), and a flush at the
// deadline leaves nothing waiting.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "split_input.h"
#include "terminal/key_decoder.h"

namespace {

using console::terminal::KeyDecoder;
using console::terminal::KeyEvents;

void Check(bool ok) {
  if (!ok) std::abort();
}

constexpr int kBreak = -1, kSuspend = -2;

class Recorder : public KeyEvents {
 public:
  void Byte(std::uint8_t dosByte) override { events.push_back(dosByte); }
  void Break() override { events.push_back(kBreak); }
  void Suspend() override { events.push_back(kSuspend); }
  std::vector<int> events;
};

// Every 0 starts an extended key: its scan code follows at once.
void CheckWholeKeys(const std::vector<int>& events) {
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i] == 0) {
      Check(i + 1 < events.size() && events[i + 1] >= 0);
      ++i;
    }
}

std::vector<int> Decode(const std::uint8_t* bytes, std::size_t size, std::size_t split,
                        console::TimePoint now) {
  KeyDecoder decoder;
  Recorder out;
  if (split == 0) {
    decoder.Feed(bytes, size, now, out);
  } else {
    for (std::size_t at = 0; at < size; at += split) {
      const std::size_t count = size - at < split ? size - at : split;
      decoder.Feed(bytes + at, count, now, out);
      CheckWholeKeys(out.events);
    }
  }
  if (auto deadline = decoder.Deadline()) {
    Check(*deadline > now);
    decoder.Flush(*deadline, out);
    Check(!decoder.Deadline());
  }
  return out.events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SplitInput input = ReadSplitInput(data, size);
  if (!input.ok) return 0;
  const std::uint8_t* bytes = input.bytes;
  size = input.size;
  const console::TimePoint now{std::chrono::seconds(1)};

  const std::vector<int> whole = Decode(bytes, size, 0, now);
  CheckWholeKeys(whole);
  Check(whole.size() <= 3 * size + 1);  // at most Esc, 0 and a scan code per byte

  // Two reads: the first `split` bytes, then the rest.
  KeyDecoder decoder;
  Recorder two;
  const std::size_t split = input.split;
  decoder.Feed(bytes, split, now, two);
  decoder.Feed(bytes + split, size - split, now, two);
  if (auto deadline = decoder.Deadline()) decoder.Flush(*deadline, two);
  Check(two.events == whole);

  Check(Decode(bytes, size, 1, now) == whole);
  return 0;
}
