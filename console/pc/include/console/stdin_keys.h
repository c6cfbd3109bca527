// Standard input bytes as DOS keys: 03h is Ctrl-Break, except as the scan
// code after a 0 (0 03h is the PC's Ctrl-@). State carries over between
// reads, so a key split across two reads stays one key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/backend.h"

namespace console {

class StdinKeys {
 public:
  void Feed(const std::uint8_t* bytes, std::size_t count, InputSink& sink);

 private:
  bool scanCodeNext_ = false;
};

}  // namespace console
