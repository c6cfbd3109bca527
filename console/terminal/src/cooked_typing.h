// Keys typed before the terminal was put in raw mode went through the
// modes the user's shell left: with ICRNL the terminal turned Enter's CR
// into LF as it queued them. Those bytes get their CR back, so Enter typed
// ahead is Enter; bytes typed after raw mode are taken as they come.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::terminal {

class CookedTyping {
 public:
  // `count` bytes wait in the terminal, queued under modes that made CR LF.
  void Expect(std::size_t count) { left_ = count; }
  void Mend(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count && left_ > 0; ++i, --left_)
      if (bytes[i] == '\n') bytes[i] = '\r';
  }

 private:
  std::size_t left_ = 0;
};

}  // namespace console::terminal
