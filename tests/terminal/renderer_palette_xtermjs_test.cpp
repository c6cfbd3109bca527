// The palette mode through xterm.js (headless, which takes OSC 4 palette
// sets; libvterm ignores them): after a fade, each of the terminal's 16
// entries holds the DAC colour of the PC colour drawn through it. Skipped
// where node or bench/node_modules (npm ci in bench/) is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "terminal/renderer.h"
#include "process.h"

namespace console::terminal {
namespace {

class Collect : public ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  std::string text;
};

TEST(PaletteModeInXtermJs, TheEntriesEndAtTheFadedDacColours) {
  const std::filesystem::path script = ZINTRA_XTERMJS_FEED;
  if (std::system("command -v node >/dev/null 2>&1") != 0 ||
      !std::filesystem::exists(script.parent_path() / "node_modules" / "@xterm" / "headless"))
    GTEST_SKIP() << "node or @xterm/headless not installed";
  Collect out;
  Renderer renderer(out, ColourMode::Palette256);
  renderer.SetPaletteMode(true);
  Display display;
  display.dac = DefaultDac();
  for (int i = 0; i < kCellCount; ++i) display.cells[i] = {static_cast<std::uint8_t>('A' + i % 26), static_cast<Attribute>(i % 128)};
  renderer.Frame(display);
  for (int step = 0; step < 20; ++step) {  // a fade, one DAC step a frame
    for (DacColour& c : display.dac) c = {static_cast<std::uint8_t>(c.red > 0 ? c.red - 1 : 0),
                                          static_cast<std::uint8_t>(c.green > 0 ? c.green - 1 : 0),
                                          static_cast<std::uint8_t>(c.blue > 0 ? c.blue - 1 : 0)};
    renderer.Frame(display);
  }
  char file[] = "/tmp/palette-stream-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(file, std::ios::binary) << out.text;
  const std::string palette = test_support::RunCommand("node " + script.string() + " --palette " + file).output;
  std::remove(file);
  for (int pc = 0; pc < 16; ++pc) {
    const Rgb rgb = DacRgb(display.dac, pc);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    // Entry PcToAnsi(pc) in the list printed, in ANSI order.
    std::size_t at = 0;
    for (int entry = 0; entry <= PcToAnsi(pc); ++entry) at = palette.find('"', entry == 0 ? 0 : at + 8);
    ASSERT_NE(at, std::string::npos) << palette;
    EXPECT_EQ(palette.substr(at + 1, 6), hex) << "PC colour " << pc << " in " << palette;
  }
}

}  // namespace
}  // namespace console::terminal
