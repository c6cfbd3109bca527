// Made-up frame sequences for how the renderers scale: a real screen with
// N cells changed per frame, scattered or in runs, and a long fade.
#pragma once

#include "bench/workloads.h"

namespace bench {

inline constexpr int kScalingFrames = 60;
inline constexpr int kScalingCounts[] = {1, 10, 100, 1000, 2000};

// `base`, then kScalingFrames frames each changing `changed` cells
// (glyph and attribute): at random places, or in runs of 1-40 cells at
// random places. Seeded: the same frames every run.
Recording ScalingFrames(const console::Display& base, int changed, bool runs);

// 640 frames: `base` faded out and in again five times, the DAC stepped
// as the form's fade steps it (64 steps a way).
Recording FadeFrames(const console::Display& base);

}  // namespace bench
