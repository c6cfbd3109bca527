/*
 * Builds recordings by computation instead of running a program: a working copy of the base
 * display is edited and appended once per frame. In ScalingFrames the edits pile up from frame to
 * frame, while FadeFrames leaves the cells alone and works out each palette afresh from the base.
 */
#include "bench/synthetic_frames.h"

#include <random>
#include <string>

namespace bench {

Recording ScalingFrames(const console::Display& base, int changed, bool runs) {
  Recording r;
  r.workload = std::string(runs ? "runs-" : "scattered-") + std::to_string(changed);
  r.ended = true;
  // Each count and shape has its own seed: 10 scattered gives 20, 10 in runs gives 21.
  std::mt19937 random(static_cast<unsigned>(changed * 2 + (runs ? 1 : 0)));
  console::Display d = base;
  r.frames.push_back(d);
  auto newCell = [&] {
    // Glyphs run from 0x21 to 0xFE, so never a space; attributes stay below 0x80.
    const auto glyph = static_cast<std::uint8_t>(0x21 + random() % 0xDE);
    const auto attribute = static_cast<std::uint8_t>(random() % 0x80);
    return console::Cell{glyph, attribute};
  };
  for (int frame = 0; frame < kScalingFrames; ++frame) {
    if (changed >= console::kCellCount) {
      for (console::Cell& cell : d.cells) cell = newCell();
    } else if (!runs) {
      // Distinct places, so exactly `changed` cells change.
      std::vector<int> places(console::kCellCount);
      for (int i = 0; i < console::kCellCount; ++i) places[static_cast<std::size_t>(i)] = i;
      // A partial shuffle: step i swaps in a place from i onwards, so the first `changed` entries
      // are distinct.
      for (int i = 0; i < changed; ++i) {
        std::swap(places[static_cast<std::size_t>(i)],
                  places[static_cast<std::size_t>(i + static_cast<int>(random() % static_cast<unsigned>(console::kCellCount - i)))]);
        d.cells[static_cast<std::size_t>(places[static_cast<std::size_t>(i)])] = newCell();
      }
    } else {
      for (int left = changed; left > 0;) {
        const int length = std::min(left, 1 + static_cast<int>(random() % 40));
        // The last possible start puts the run's end on the last cell. Runs may overlap.
        int at = static_cast<int>(random() % static_cast<unsigned>(console::kCellCount - length + 1));
        const console::Cell run = newCell();
        for (int i = 0; i < length; ++i) d.cells[static_cast<std::size_t>(at++)] = {static_cast<std::uint8_t>(run.character + i % 3), run.attribute};
        left -= length;
      }
    }
    r.frames.push_back(d);
  }
  return r;
}

Recording FadeFrames(const console::Display& base) {
  Recording r;
  r.workload = "fade-640";
  r.ended = true;
  constexpr int kSteps = 64;
  console::Display d = base;
  for (int pass = 0; pass < 10; ++pass) {
    for (int step = 1; step <= kSteps; ++step) {
      const int level = pass % 2 == 0 ? kSteps - step : step;  // out, then in
      for (std::size_t i = 0; i < d.dac.size(); ++i) {
        // Scaled from base, not from d, or rounding would build up and black could never fade back
        // in. A component of 63 at level 32 gives 31.
        const console::DacColour& from = base.dac[i];
        d.dac[i] = {static_cast<std::uint8_t>(from.red * level / kSteps),
                    static_cast<std::uint8_t>(from.green * level / kSteps),
                    static_cast<std::uint8_t>(from.blue * level / kSteps)};
      }
      r.frames.push_back(d);
    }
  }
  return r;
}

}  // namespace bench
