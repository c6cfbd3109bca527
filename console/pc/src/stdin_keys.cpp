/*
 * Passes bytes on as keys, except 03h, which is a break.
 */
#include "console/stdin_keys.h"

namespace console {

void StdinKeys::Feed(const std::uint8_t* bytes, std::size_t count, InputSink& sink) {
  constexpr std::uint8_t kCtrlC = 0x03;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte == kCtrlC && !scanCodeNext_) {
      sink.Break();
      continue;
    }
    sink.Key(byte);
    // After a 0 comes a scan code, so 00 03 is no break, even when split across calls.
    scanCodeNext_ = !scanCodeNext_ && byte == 0;
  }
}

}  // namespace console
