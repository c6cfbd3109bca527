/*
 * Tests the drawing of an 80 by 25 text screen into 720 by 400 pixels, from the font's bits up to
 * whole screens. Most tests alter a blank Display, draw it in a chosen blink phase and compare
 * single pixels or whole cells. The changed-cell tests also redraw just the reported rectangle
 * over the old frame and expect the same result as a full drawing. When ZINTRA_SCREENSHOT is
 * defined, each listed screen is made twice from one key script, by the screenshot tool as a
 * separate process and by the program run in-process, and the two pictures must agree in every
 * pixel.
 */
#include "web/rasterizer.h"

#include <gd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifdef ZINTRA_SCREENSHOT
#include <unistd.h>

#include "applyform/form_flow.h"
#include "headless/scripted_backend.h"
#include "reader/run_reader.h"
#endif

namespace console::web {
namespace {

// Red sits in the lowest byte and an opaque alpha in the highest: Rgb(0, 0, 0xAA) is 0xFFAA0000.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | g << 8 | b << 16 | 0xFF000000u;
}
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kBlue = Rgb(0, 0, 0xAA);
constexpr std::uint32_t kWhite = Rgb(0xFF, 0xFF, 0xFF);

// Shape 2000h has the bit set that turns the cursor off, so neither cursor pixels nor the cursor's
// blink period enter a test that doesn't set a shape itself.
Display BlankDisplay() {
  Display display;
  display.dac = DefaultDac();
  display.cells.fill(Cell{0x20, 0x07});
  display.cursorShape = 0x2000;
  return display;
}

std::uint32_t PixelAt(const Framebuffer& frame, int x, int y) { return frame[y * kScreenWidth + x]; }

// The pixels of cell (row, column), row by row.
std::vector<std::uint32_t> CellPixels(const Framebuffer& frame, int row, int column) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      pixels.push_back(PixelAt(frame, column * kGlyphWidth + x, row * kGlyphHeight + y));
  return pixels;
}

// The frame lives on the heap because it is large: 720 * 400 pixels of four bytes are 1,152,000
// bytes.
std::unique_ptr<Framebuffer> Draw(const Display& display, BlinkPhase phase = {}) {
  auto frame = std::make_unique<Framebuffer>();
  Rasterize(display, phase, *frame);
  return frame;
}

TEST(VgaFont, BlanksAreEmptyAndGlyphsAreNot) {
  for (int blank : {0x00, 0x20, 0xFF}) {
    for (std::uint16_t row : kVgaFont[blank]) EXPECT_EQ(row, 0) << blank;
  }
  for (int glyph : {0x01, 0x1A, 0x41, 0x67, 0xB0, 0xC4, 0xDB, 0xFE}) {
    int lit = 0;
    for (std::uint16_t row : kVgaFont[glyph]) lit += row != 0;
    EXPECT_GT(lit, 0) << glyph;
  }
  // The full block fills its eight columns on every line.
  for (std::uint16_t row : kVgaFont[0xDB]) EXPECT_EQ(row & 0x1FE, 0x1FE);
}

TEST(VgaFont, OnlyTheLineDrawingGlyphsReachTheNinthColumn) {
  for (int c = 0; c < 256; ++c) {
    for (std::uint16_t row : kVgaFont[c]) {
      // A font row has nine bits with the leftmost column in bit 8, so the eighth column is bit 1
      // and the ninth bit 0.
      const bool eighth = row & 0x002, ninth = row & 0x001;
      // As on VGA hardware, C0h to DFh repeat the eighth column in the ninth so that horizontal
      // lines join between cells. Other glyphs leave it empty, even the shade B0h.
      if (c >= 0xC0 && c <= 0xDF)
        EXPECT_EQ(ninth, eighth) << "glyph " << c;
      else
        EXPECT_FALSE(ninth) << "glyph " << c;
    }
  }
}

TEST(Rasterizer, ColoursComeThroughTheDac) {
  Display display = BlankDisplay();
  display.At(0, 0) = Cell{0xDB, 0x1F};  // white block on blue
  display.At(0, 1) = Cell{0x20, 0x60};  // brown shows through DAC entry 20, not 6
  auto frame = Draw(display);
  EXPECT_EQ(PixelAt(*frame, 0, 0), kWhite);
  EXPECT_EQ(PixelAt(*frame, 8, 0), kWhite);  // a block's ninth column repeats its eighth
  EXPECT_EQ(PixelAt(*frame, 8, 15), kWhite);
  // Cells are nine pixels wide: x 9 is the first pixel of column 1, x 18 that of column 2, and y
  // 16 starts the second text row.
  EXPECT_EQ(PixelAt(*frame, 9, 0), Rgb(0xAA, 0x55, 0x00));
  EXPECT_EQ(PixelAt(*frame, 18, 0), kBlack);
  EXPECT_EQ(PixelAt(*frame, 18, 16), kBlack);  // blanks in 07h: light grey on black

  display.dac[0] = DacColour{63, 0, 32};  // black becomes a pink: every black pixel follows
  display.dac[6] = DacColour{0, 63, 0};   // entry 6 is not a text colour
  frame = Draw(display);
  // DAC values have six bits and must reach the full eight-bit range: 63 becomes 255 and 32
  // becomes 130 (82h). Shifting left by two alone would give 252 and 128.
  EXPECT_EQ(PixelAt(*frame, 18, 0), Rgb(0xFF, 0x00, 0x82));
  EXPECT_EQ(PixelAt(*frame, 719, 399), Rgb(0xFF, 0x00, 0x82));
  EXPECT_EQ(PixelAt(*frame, 9, 0), Rgb(0xAA, 0x55, 0x00));
  EXPECT_EQ(PixelAt(*frame, 0, 0), kWhite);
}

TEST(Rasterizer, BlinkingTextFollowsThePhase) {
  Display display = BlankDisplay();
  display.At(3, 4) = Cell{0xDB, 0x9F};  // blinking white block on blue
  // The first member of the phase is for text, the second for the cursor.
  const auto shown = CellPixels(*Draw(display, {true, true}), 3, 4);
  const auto hidden = CellPixels(*Draw(display, {false, true}), 3, 4);
  EXPECT_EQ(shown[0], kWhite);
  for (std::uint32_t p : hidden) EXPECT_EQ(p, kBlue);
  EXPECT_EQ(BlinkPeriodFrames(display), kTextBlinkFrames);

  // With blinking off, bit 7 is a bright background and nothing blinks.
  display.blinkEnabled = false;
  // The same attribute 9Fh now means background 9, light blue; the space lets it show.
  display.At(3, 4) = Cell{0x20, 0x9F};
  EXPECT_EQ(CellPixels(*Draw(display, {false, true}), 3, 4)[0], Rgb(0x55, 0x55, 0xFF));
  // A period of 0 says that the picture does not change with time.
  EXPECT_EQ(BlinkPeriodFrames(display), 0);
}

TEST(Rasterizer, TheCursorIsTheCellsForegroundOnItsLines) {
  Display display = BlankDisplay();
  // A space has no lit pixels, so any yellow in the cell comes from the cursor. The last cell of
  // the screen also exercises the end of the frame.
  display.At(24, 79) = Cell{0x20, 0x1E};  // yellow on blue
  display.cursorRow = 24;
  display.cursorColumn = 79;
  display.cursorShape = kDefaultCursorShape;  // lines 6-7 of the BIOS: 13-14 of 16
  EXPECT_EQ(BlinkPeriodFrames(display), kCursorBlinkFrames);
  const auto on = CellPixels(*Draw(display, {true, true}), 24, 79);
  const auto off = CellPixels(*Draw(display, {true, false}), 24, 79);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      const bool cursorLine = y == 13 || y == 14;
      EXPECT_EQ(on[y * kGlyphWidth + x], cursorLine ? Rgb(0xFF, 0xFF, 0x55) : kBlue) << y;
      EXPECT_EQ(off[y * kGlyphWidth + x], kBlue);
    }
  }
  display.cursorShape = 0x2607;  // hidden
  EXPECT_EQ(CellPixels(*Draw(display, {true, true}), 24, 79), off);
}

TEST(Rasterizer, CursorShapesOfEightLineCellsScaleToSixteen) {
  struct Case { std::uint16_t shape; int first, last; };
  for (const Case c : {Case{0x0607, 13, 14}, Case{0x0707, 14, 14}, Case{0x0007, 0, 15}, Case{0x0307, 6, 15},
                       Case{0x0D0E, 13, 14}, Case{0x001F, 0, 15}}) {
    const CursorLines lines = CursorLinesOf(c.shape);
    EXPECT_EQ(lines.first, c.first) << std::hex << c.shape;
    EXPECT_EQ(lines.last, c.last) << std::hex << c.shape;
  }
}

TEST(Rasterizer, BlinkPhasesFollowTheFrameClock) {
  // The cursor changes every 8 frames and text every 16, so the whole pattern repeats after 32. At
  // frame 24 the cursor is in its fourth stretch and the text in its second, both hidden.
  EXPECT_EQ(BlinkPhaseAtFrame(0), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAtFrame(7), (BlinkPhase{true, true}));
  EXPECT_EQ(BlinkPhaseAtFrame(8), (BlinkPhase{true, false}));
  EXPECT_EQ(BlinkPhaseAtFrame(16), (BlinkPhase{false, true}));
  EXPECT_EQ(BlinkPhaseAtFrame(24), (BlinkPhase{false, false}));
  EXPECT_EQ(BlinkPhaseAtFrame(32), (BlinkPhase{true, true}));
}

TEST(ChangedCells, OnlyTheCellsThatLookDifferent) {
  Display base = BlankDisplay();
  // The blinking letter and the visible cursor give each half of the phase one known cell to
  // change.
  base.At(5, 5) = Cell{'A', 0x87};  // blinks
  base.cursorRow = 10;
  base.cursorColumn = 20;
  base.cursorShape = kDefaultCursorShape;
  const BlinkPhase on{true, true};
  struct Case {
    const char* name;
    void (*change)(Display&);
    BlinkPhase phase;
    CellRect want;
  };
  // Rectangles are first row, first column, last row, last column, both ends included. Changes at
  // (3, 70) and (12, 2) therefore span {3, 2, 12, 70}. A moved cursor covers its old and new
  // cells, but if it is hidden in the new phase only the old cell changes. A DAC change counts for
  // the whole screen even where no cell uses the entry.
  const Case cases[] = {
      {"nothing", [](Display&) {}, on, CellRect{}},
      {"one cell", [](Display& d) { d.At(3, 70) = Cell{'x', 0x07}; }, on, CellRect{3, 70, 3, 70}},
      {"two cells", [](Display& d) { d.At(3, 70).character = 'x'; d.At(12, 2).attribute = 0x1F; }, on,
       CellRect{3, 2, 12, 70}},
      {"the palette", [](Display& d) { d.dac[63].red = 0; }, on, kWholeScreen},
      {"the blink mode", [](Display& d) { d.blinkEnabled = false; }, on, kWholeScreen},
      {"the text blinks", [](Display&) {}, BlinkPhase{false, true}, CellRect{5, 5, 5, 5}},
      {"the cursor blinks", [](Display&) {}, BlinkPhase{true, false}, CellRect{10, 20, 10, 20}},
      {"the cursor moves", [](Display& d) { d.cursorColumn = 21; }, on, CellRect{10, 20, 10, 21}},
      {"the cursor hides", [](Display& d) { d.cursorShape = 0x2607; }, on, CellRect{10, 20, 10, 20}},
      {"a hidden phase's cursor moves", [](Display& d) { d.cursorRow = 0; }, BlinkPhase{true, false},
       CellRect{10, 20, 10, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Display after = base;
    c.change(after);
    const CellRect got = ChangedCells(base, on, after, c.phase);
    EXPECT_EQ(got.Empty(), c.want.Empty());
    if (!c.want.Empty()) {
      EXPECT_EQ(got, c.want);
    }
    // Drawing only that rectangle over the old frame gives the new frame.
    auto frame = Draw(base, on);
    // A rectangle that is too small would leave old pixels behind here.
    Rasterize(after, c.phase, *frame, got);
    EXPECT_TRUE(*frame == *Draw(after, c.phase));
  }
}

#ifdef ZINTRA_SCREENSHOT

// Owns the decoded gd image. It stays null when the file is missing, empty or not a PNG, so
// callers check it before asking for a pixel.
struct Png {
  gdImagePtr image = nullptr;
  explicit Png(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (!bytes.empty()) image = gdImageCreateFromPngPtr(static_cast<int>(bytes.size()), bytes.data());
  }
  ~Png() {
    if (image) gdImageDestroy(image);
  }
  std::uint32_t Pixel(int x, int y) const {
    // For a palette image this is an index, for a truecolour one the colour itself; gd's component
    // macros below handle both.
    const int c = gdImageGetPixel(image, x, y);
    return Rgb(gdImageRed(image, c), gdImageGreen(image, c), gdImageBlue(image, c));
  }
};

struct Screen {
  const char* name;
  const char* program;
  const char* keys;  // the screenshot tool's key script, C escapes
  void (*run)(Pc&);
};

// The screens of the README's pictures, and more: the page must show what
// the screenshots show, pixel for pixel.
const Screen kScreens[] = {
    {"title", "reader", "", reader::RunReader},
    {"dropdown", "reader", "\\x00\\x4d\\r\\x00\\x50", reader::RunReader},
    {"viewer", "reader", "\\x00\\x4d\\r\\x00\\x50\\r\\x00\\x51", reader::RunReader},
    {"reviews", "reader", "\\x00\\x4d\\x00\\x4d\\r\\x00\\x48\\r", reader::RunReader},
    {"farewell", "reader", "\\x00\\x4b\\r", reader::RunReader},
    {"form", "applyform", "Lantern Loft\\r555-014-2207\\rVirtu\\x82l BBS\\r", applyform::RunForm},
    {"form-prompt", "applyform", "a\\rb\\rc\\rd\\re\\rf\\rg\\rh\\ri\\rj\\rk\\rl\\rm\\rn\\ro\\r", applyform::RunForm},
};

// The keys as bytes, for the same run in-process.
std::string Decode(const char* script) {
  // Understands only \r and \x with exactly two hex digits, both of which must be present; other
  // characters are copied as they stand. "\x00\x4d" gives the bytes 00h and 4Dh, and the zero
  // survives because the string carries its length.
  std::string bytes;
  for (const char* p = script; *p;) {
    if (p[0] == '\\' && p[1] == 'x') {
      bytes += static_cast<char>(std::strtol(std::string(p + 2, 2).c_str(), nullptr, 16));
      p += 4;
    } else if (p[0] == '\\' && p[1] == 'r') {
      bytes += '\r';
      p += 2;
    } else {
      bytes += *p++;
    }
  }
  return bytes;
}

// GoogleTest finds this by argument-dependent lookup and prints the screen's name; without it a
// parameter would appear as raw bytes.
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// The form writes WEXLNET.APP where it runs: here, in a folder of its own.
class InScratchFolder {
 public:
  // The old folder is saved before anything changes. If mkdtemp fails, path_ stays empty and the
  // current folder is kept.
  InScratchFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "web-raster-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    if (!path_.empty()) std::filesystem::current_path(path_);
  }
  // Goes back first, so the folder is no longer the current one when it is removed. The error_code
  // overloads keep a file system failure from throwing out of the destructor.
  ~InScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

class ScreenshotComparison : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenshotComparison, ThePageDrawsWhatTheScreenshotToolDraws) {
  const Screen& screen = GetParam();
  // Has to exist before the command and the in-process run, since both write relative to the
  // current folder.
  const InScratchFolder scratch;
  const std::string png = std::string("web-raster-") + screen.name + ".png";
  // The shell sees the keys in single quotes, so their backslashes reach the tool unchanged; a
  // script must not hold a single quote itself.
  const std::string command = std::string("'") + ZINTRA_SCREENSHOT + "' --shown " + screen.program + " '" +
                              screen.keys + "' '" + png + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Png picture(png);
  // The picture is already decoded in memory, so the file can go before any assertion on it.
  std::remove(png.c_str());
  ASSERT_NE(picture.image, nullptr);
  ASSERT_EQ(gdImageSX(picture.image), kScreenWidth);
  ASSERT_EQ(gdImageSY(picture.image), kScreenHeight);

  const ScriptedRun run = RunScripted(screen.run, Decode(screen.keys));
  // The screenshot draws neither the cursor nor the blink's hidden phase.
  auto frame = Draw(run.lastShown, BlinkPhase{true, false});
  int differing = 0;
  std::string first;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (PixelAt(*frame, x, y) == picture.Pixel(x, y)) continue;
      // Every differing pixel is counted, but only the first is described.
      if (differing++ == 0) {
        // Whole division finds the cell: x 20, y 35 lies in column 2, row 2.
        const Cell& cell = run.lastShown.At(y / kGlyphHeight, x / kGlyphWidth);
        first = "first at x " + std::to_string(x) + ", y " + std::to_string(y) + " (character " +
                std::to_string(cell.character) + ", attribute " + std::to_string(cell.attribute) + ")";
      }
    }
  }
  EXPECT_EQ(differing, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenshotComparison, ::testing::ValuesIn(kScreens),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "form-prompt" becomes "form_prompt".
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

#endif

}  // namespace
}  // namespace console::web
