// libvterm as the terminal a stream is fed into: the CPU it spends on a
// whole stream, and the screen it ends with, to check that every
// renderer's stream leaves the same screen as ours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct EmulatedCell {
  char32_t glyph;
  // 0xRRGGBB for an RGB colour or a palette entry 0-15 (read through the
  // emulator's palette), 1 << 24 | n for entry n >= 16, 2 << 24 the
  // emulator's default colour.
  std::uint32_t foreground, background;
  bool blink;
};

struct EmulatedScreen {
  int rows = 0, columns = 0;
  std::vector<EmulatedCell> cells;
};

// libvterm 0.1.4 overruns its parameter array on a CSI of more than 16
// parameters (libtickit's first SGR has 17): every stream is fed to it
// with longer SGRs split in two and colons as semicolons, which mean the
// same to it.
std::string ForVterm(std::string_view stream);

EmulatedScreen FinalScreenInVterm(std::string_view stream, int rows, int columns);

// The fewest nanoseconds of CPU libvterm took over `repeats` feeds.
std::int64_t VtermCpuNs(std::string_view stream, int rows, int columns, int repeats);

struct ScreenDifference {
  int cells = 0;        // cells that differ
  std::string first;    // the first of them, described
};

// Compares the top-left rows x columns. On blanks only the background
// counts; RGB components may differ by up to `tolerance`; blink only
// when `blink`.
ScreenDifference CompareScreens(const EmulatedScreen& ours, const EmulatedScreen& theirs, int rows,
                                int columns, int tolerance, bool blink);

}  // namespace bench
