// The telnet layer on arbitrary bytes: never more data out than in, the
// same data however the bytes are split into reads (the first two bytes
// pick where), and what EscapeTelnetData sends comes back as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "door/telnet.h"
#include "split_input.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const SplitInput input = ReadSplitInput(data, size);
  if (!input.ok) return 0;
  const std::uint8_t* bytes = input.bytes;
  size = input.size;

  std::vector<std::uint8_t> whole(size + 1), split(size + 1);
  door::TelnetInput once;
  const std::size_t got = once.Feed(bytes, size, whole.data());
  Check(got <= size);
  door::TelnetInput twice;
  const std::size_t at = input.split;
  std::size_t parts = twice.Feed(bytes, at, split.data());
  parts += twice.Feed(bytes + at, size - at, split.data() + parts);
  Check(parts == got);
  for (std::size_t i = 0; i < got; ++i) Check(split[i] == whole[i]);

  // Data escaped for the wire reads back as the same data, but that CR LF
  // and CR NUL are one CR.
  std::vector<char> wire(2 * size + 1);
  const std::size_t sent = door::EscapeTelnetData(reinterpret_cast<const char*>(bytes), size, wire.data());
  std::vector<std::uint8_t> back(sent + 1);
  door::TelnetInput reader;
  const std::size_t received = reader.Feed(reinterpret_cast<const std::uint8_t*>(wire.data()), sent, back.data());
  std::size_t expected = 0;
  bool afterCr = false;
  for (std::size_t i = 0; i < size; ++i) {
    const bool tail = afterCr && (bytes[i] == 0x0A || bytes[i] == 0x00);
    afterCr = bytes[i] == 0x0D;
    if (tail) continue;
    Check(expected < received && back[expected] == bytes[i]);
    ++expected;
  }
  Check(expected == received);
  return 0;
}
