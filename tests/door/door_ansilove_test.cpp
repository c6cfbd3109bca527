// What the door sends, drawn by an independent ANSI-BBS renderer
// (libansilove), is the screenshot tool's picture of the same screen.
#include <gd.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "expected_screens.h"
#include "headless/scripted_backend.h"
#include "reader/run_reader.h"
#include "scratch_directory.h"
#include "tools/screenshot/ansilove_render.h"

namespace door_test {
namespace {

// Owns one decoded gd picture and frees it when it goes out of scope. `image` stays null when the
// PNG is empty or gd cannot decode it, so check it before calling Pixel.
struct Image {
  gdImagePtr image = nullptr;
  explicit Image(const std::vector<std::uint8_t>& png)
      : image(png.empty() ? nullptr
                          : gdImageCreateFromPngPtr(static_cast<int>(png.size()), const_cast<std::uint8_t*>(png.data()))) {}
  ~Image() {
    if (image) gdImageDestroy(image);
  }
  // Packs the colour as 0xRRGGBB, so red 170, green 85, blue 0 gives 0xAA5500. Comparing colours
  // rather than raw gd values lets pictures with different palettes match.
  int Pixel(int x, int y) const {
    const int c = gdImageGetPixel(image, x, y);
    return gdImageRed(image, c) << 16 | gdImageGreen(image, c) << 8 | gdImageBlue(image, c);
  }
};

struct Screen {
  const char* name;
  int entry;  // 0: the title
};

class DrawnByAnsilove : public testing::TestWithParam<Screen> {};

TEST_P(DrawnByAnsilove, IsTheScreenshotToolsPicture) {
  const std::string keys = GetParam().entry > 0 ? reader::testing::keys::ToEntry(GetParam().entry) : "";
  const console::ScriptedRun expected = console::RunScripted(reader::RunReader, keys);
  test_support::ScratchDirectory dir;
  BoardSession board(READER_BINARY, DropForm::Door32Telnet, dir.path());
  board.Send(WireKeys(keys, true));
  ASSERT_EQ(board.WaitForScreen(expected.display), "");
  // WaitForScreen returns once the cells match, perhaps before the last bytes arrive; this
  // collects them so the stream is complete before it is drawn.
  board.ReadUntilQuiet(std::chrono::milliseconds(100));

  const std::string& stream = board.received();
  std::string error;
  // Uses the data bytes, not wire(), because telnet's doubled FFh would draw an extra glyph.
  Image drawn(screenshot::RenderPng({reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()},
                                    screenshot::ArtFormat::Ansi, error));
  ASSERT_NE(drawn.image, nullptr) << error;
  Image screenshot(screenshot::RenderPng(screenshot::BinaryCells(expected.display.cells), screenshot::ArtFormat::Binary,
                                         error));
  ASSERT_NE(screenshot.image, nullptr) << error;
  // The loop below takes x from the screenshot and reads both pictures with it, so the widths must
  // agree.
  ASSERT_EQ(gdImageSX(drawn.image), gdImageSX(screenshot.image));
  // ansilove's picture is as tall as the last row written to; below it
  // the screen is black.
  ASSERT_LE(gdImageSY(drawn.image), gdImageSY(screenshot.image));
  int differences = 0;
  for (int y = 0; y < gdImageSY(screenshot.image); ++y) {
    for (int x = 0; x < gdImageSX(screenshot.image); ++x) {
      const int got = y < gdImageSY(drawn.image) ? drawn.Pixel(x, y) : 0;
      // Only mismatches reach the increment; the first five are reported, the rest just counted.
      // Cells are 9 by 16 pixels: pixel (100, 40) is row 2, column 11.
      if (got != screenshot.Pixel(x, y) && ++differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): row " << y / 16 << ", column " << x / 9;
    }
  }
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, DrawnByAnsilove, testing::Values(Screen{"Title", 0}, Screen{"Article", 4}),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace door_test
