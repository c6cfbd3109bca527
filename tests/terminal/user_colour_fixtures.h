// What the tests of the user's colours and of their fade share: a theme to
// report and the DAC the opening fade reaches.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/cell.h"
#include "terminal/user_colours.h"

namespace console::terminal::fixtures {

// A user's theme with no two colours alike and nothing at full black.
inline UserColours Theme() {
  UserColours colours{};
  for (int slot = 0; slot < kUserColourCount; ++slot)
    colours[static_cast<std::size_t>(slot)] = {static_cast<std::uint16_t>(0x1000 + slot * 0x0a01),
                                               static_cast<std::uint16_t>(0xf000 - slot * 0x0777),
                                               static_cast<std::uint16_t>(0x8000 + slot * 0x0321)};
  return colours;
}

// The DAC after `passes` passes of the opening fade: every component down
// by one a pass, stopping at 0.
inline Dac FadedDac(int passes) {
  Dac dac = DefaultDac();
  for (DacColour& c : dac)
    for (std::uint8_t* component : {&c.red, &c.green, &c.blue})
      *component = static_cast<std::uint8_t>(*component > passes ? *component - passes : 0);
  return dac;
}

}  // namespace console::terminal::fixtures
