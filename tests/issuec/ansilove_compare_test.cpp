// The issue's ANSI sources through ansilove and the compiler's cells for the
// same sources through ansilove's BIN renderer: the same picture, pixel by
// pixel. Runs on the fixture and, once it is there, on reader/issue; then on
// pictures saved as today's editors save them, each accepted (and drawn as
// the ansilove command draws the whole file, SAUCE and all) or refused with
// a line the artist can act on.
#include <gd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/issuec/ansi_art.h"
#include "tools/issuec/source_error.h"
#include "tools/screenshot/ansilove_render.h"

namespace {

namespace fs = std::filesystem;

// The rows are the height the parser is given, and so the height of the picture drawn from its
// cells; the source itself may write fewer.
struct AnsiSource {
  const char* file;
  int rows;
};

constexpr AnsiSource kSources[] = {
    {"title.ans", 23},        {"bar.ans", 2},           {"viewer-header.ans", 4},
    {"viewer-footer.ans", 3}, {"box-info.ans", 10},     {"box-articles.ans", 16},
    {"box-reviews.ans", 8},   {"01-news.ans", 85},      {"02-members.ans", 51},
};

// Owns the gd image and destroys it, so it must not be copied: two copies would free the same
// pointer. The image is null when the PNG bytes are empty or gd can't decode them, so check it
// before calling Pixel.
struct Image {
  gdImagePtr image = nullptr;
  explicit Image(const std::vector<std::uint8_t>& png)
      : image(png.empty() ? nullptr
                          : gdImageCreateFromPngPtr(static_cast<int>(png.size()),
                                                    const_cast<std::uint8_t*>(png.data()))) {}
  ~Image() {
    if (image) gdImageDestroy(image);
  }
  // Returns the colour as RRGGBB, whatever the image's own palette: gd's pixel value may be just a
  // palette index, which can't be compared between two images. Red 85, green 85, blue 255 gives
  // 5555FFh.
  int Pixel(int x, int y) const {
    int c = gdImageGetPixel(image, x, y);
    return gdImageRed(image, c) << 16 | gdImageGreen(image, c) << 8 | gdImageBlue(image, c);
  }
};

// Binary mode keeps CR LF and the end mark as they are in the file. A file that can't be opened
// gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Draws the source text directly and the parsed cells separately through the same renderer, so a
// difference points to the parser. FAIL and ASSERT need a void function and leave only this one,
// so a caller's loop goes on to its next picture.
void ExpectSamePicture(const fs::path& path, int rows) {
  SCOPED_TRACE(path.string());
  // The span below points into this string, which must stay alive and unchanged until the source
  // has been rendered.
  std::string text = ReadAll(path);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  issuec::AnsiPicture picture;
  try {
    picture = issuec::ParseAnsiArt(bytes, rows);
  } catch (const issuec::SourceError& e) {
    FAIL() << path.string() << ":" << e.line() << ": " << e.what();
  }
  std::string error;
  Image ansi(screenshot::RenderPng(issuec::WithoutSauce(bytes), screenshot::ArtFormat::Ansi, error));
  ASSERT_NE(ansi.image, nullptr) << error;
  Image cells(screenshot::RenderPng(screenshot::BinaryCells(picture.cells), screenshot::ArtFormat::Binary, error));
  ASSERT_NE(cells.image, nullptr) << error;

  // Cells are 9 by 16 pixels, so 80 columns make 720 pixels.
  ASSERT_EQ(gdImageSX(ansi.image), 80 * 9);
  ASSERT_EQ(gdImageSX(cells.image), 80 * 9);
  ASSERT_EQ(gdImageSY(cells.image), rows * 16);
  // ansilove makes its picture as tall as the last row it wrote.
  ASSERT_EQ(gdImageSY(ansi.image), picture.writtenRows * 16);
  int differences = 0;
  for (int y = 0; y < gdImageSY(cells.image); ++y) {
    for (int x = 0; x < gdImageSX(cells.image); ++x) {
      // Below ansilove's last row the cells must be black. A case that writes 3 of its 6 rows has
      // 48 pixel rows from ansilove, and y from 48 to 95 is compared with 0.
      int want = y < gdImageSY(ansi.image) ? ansi.Pixel(x, y) : 0;
      // The counter rises at every mismatch but only the first five are reported, so one wrong
      // cell doesn't flood the log. Dividing by the cell size names the cell: pixel (72, 16) is
      // row 1, column 8.
      if (cells.Pixel(x, y) != want && ++differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): row " << y / 16 << ", column " << x / 9;
    }
  }
  EXPECT_EQ(differences, 0);
}

// The plain TEST further down can use this name as well, because the parameterised suite is
// registered with its prefix, as Issues/AnsiloveAgrees.
class AnsiloveAgrees : public testing::TestWithParam<const char*> {};

TEST_P(AnsiloveAgrees, OnEveryAnsiSource) {
  fs::path folder = GetParam();
  bool any = false;
  for (const AnsiSource& s : kSources) {
    // An absent source is passed over, so a folder with only some of the sources still has those
    // compared.
    if (!fs::exists(folder / s.file)) continue;
    any = true;
    ExpectSamePicture(folder / s.file, s.rows);
  }
  // With no source found the test shows as skipped, not as passed.
  if (!any) GTEST_SKIP() << "no ANSI sources in " << folder.string() << " yet";
}

INSTANTIATE_TEST_SUITE_P(Issues, AnsiloveAgrees,
                         testing::Values(ISSUEC_FIXTURE_DIR, ZINTRA_REAL_ISSUE_DIR),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // The index follows the order of the values above, so the fixture
                           // folder must stay first.
                           return info.index == 0 ? std::string("Fixture") : std::string("RealIssue");
                         });

// Cases where a careless reader would differ from ansilove, drawn by both.
TEST(AnsiloveAgrees, OnTheTrickyCases) {
  const std::string full(80, '\xdb');
  const std::string cases[] = {
      full + "\r\n" + "after an empty row",            // CR LF right after a full row
      "\x1b[1;33;44mbold\x1b[31m red stays bright",    // bold sticks
      "\x1b[0;1;30;47m dark grey \x1b[7m inverse ",   // bold black, inverse
      "\x1b[79Cx\x1b[5Cy\r\nz",                        // forward to the edge, then wrap
      "ab\x1b[sc\r\n\x1b[udef\x1b[2A\x1b[1Dg\x1b[3Bh",  // save, restore, moves
  };
  for (const std::string& c : cases) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    fs::path file = fs::temp_directory_path() / ("ansilove-case-" + std::to_string(getpid()) + ".ans");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(file, std::ios::binary) << c;
    // Six rows are enough for the deepest case: the last one goes back to the top row, then down
    // three, and puts its "h" on row 3.
    ExpectSamePicture(file, 6);
    fs::remove(file);
  }
}

// A null fault means the picture must be accepted, and the hint is then unused. Otherwise both are
// parts of the expected texts, and one and the same fault has to contain them.
struct EditorCase {
  const char* file;
  const char* fault;  // nothing: accepted
  const char* hint;
};

void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.file; }

constexpr int kEditorRows = 6;

const EditorCase kEditorCases[] = {
    {"moebius-ice-comments.ans", nullptr, nullptr},
    {"moebius-ice-bright-background.ans",
     "a bright background, light blue (ESC[5m in an iCE-colour picture) (row 1, column 8); 10 cells in all",
     "the reader's screen has the 8 dark backgrounds only: give these cells one of them (blue is the nearest)"},
    {"moebius-wide-canvas.ans", "the SAUCE record says the picture is 160 columns wide",
     "set the canvas to 80 columns"},
    {"pablodraw-blink-mode.ans", nullptr, nullptr},
    {"pablodraw-blink.ans", "blinking text (ESC[5m) (row 1, column 8); 10 cells in all", "turn blink off"},
    {"pablodraw-true-colour.ans", "a 24-bit colour ESC[1;40;200;90t", "one of the 16 colours"},
    {"pablodraw-end-mark-only.ans", nullptr, nullptr},
    {"icydraw-lf-ice.ans", nullptr, nullptr},
    {"icydraw-utf8.ans", "the picture is written in UTF-8", "code page 437"},
    {"crlf-after-full-row.ans", "below the picture's 6 rows", "end full 80-column rows without CR LF"},
};

// The ansilove command on the whole file, with what its SAUCE record says
// (width, iCE colours): the judge no code of ours has touched.
std::vector<std::uint8_t> AnsiloveCommand(const fs::path& file) {
  fs::path png = fs::temp_directory_path() / ("ansilove-editor-" + std::to_string(getpid()) + ".png");
  // The quotes keep a path with spaces in one piece, so neither path may contain a single quote
  // itself. The 9-pixel cells asked for here match the cells rendered from the parser's picture.
  std::string command = std::string(ANSILOVE_COMMAND) + " -q -S -b 9 -o '" + png.string() + "' '" + file.string() + "'";
  // A failed command gives no bytes, which makes a null Image for the caller to assert on.
  if (std::system(command.c_str()) != 0) return {};
  std::string bytes = ReadAll(png);
  fs::remove(png);
  return {bytes.begin(), bytes.end()};
}

class EditorPicture : public testing::TestWithParam<EditorCase> {};

TEST_P(EditorPicture, IsAcceptedAsAnsiloveDrawsItOrRefusedWithWhatToDo) {
  const EditorCase& c = GetParam();
  const fs::path file = fs::path(ISSUEC_EDITOR_FIXTURE_DIR) / c.file;
  std::string text = ReadAll(file);
  ASSERT_FALSE(text.empty()) << file;
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  issuec::AnsiRead read = issuec::ReadAnsiArt(bytes, kEditorRows);
  // Drawn for the refused pictures too, which shows that ansilove itself can read the file and the
  // refusal is the reader's own.
  Image judge(AnsiloveCommand(file));
  ASSERT_NE(judge.image, nullptr) << "the ansilove command drew nothing";
  if (c.fault) {
    ASSERT_FALSE(read.faults.empty()) << "accepted";
    bool named = false;
    for (const issuec::SourceError& e : read.faults) {
      EXPECT_FALSE(e.hint().empty()) << e.what();
      EXPECT_GE(e.column(), 1) << e.what();
      // Fault and hint must match in the same error; a fault from one and a hint from another
      // don't count. The match may be anywhere in the list.
      named = named || (std::string(e.what()).find(c.fault) != std::string::npos &&
                        e.hint().find(c.hint) != std::string::npos);
    }
    EXPECT_TRUE(named) << "first fault: " << read.faults.front().what() << "; " << read.faults.front().hint();
    return;
  }
  // Not fatal, so the pixels are still compared after an unexpected fault.
  for (const issuec::SourceError& e : read.faults) ADD_FAILURE() << e.line() << ":" << e.column() << ": " << e.what();
  std::string error;
  Image cells(screenshot::RenderPng(screenshot::BinaryCells(read.picture.cells), screenshot::ArtFormat::Binary, error));
  ASSERT_NE(cells.image, nullptr) << error;
  ASSERT_EQ(gdImageSX(judge.image), gdImageSX(cells.image));
  ASSERT_EQ(gdImageSY(judge.image), read.picture.writtenRows * 16);
  int differences = 0;
  // Runs over the command's picture, which is only as tall as the rows written, so the rows below
  // it are not compared here.
  for (int y = 0; y < gdImageSY(judge.image); ++y)
    for (int x = 0; x < gdImageSX(judge.image); ++x)
      if (cells.Pixel(x, y) != judge.Pixel(x, y) && ++differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): row " << y / 16 << ", column " << x / 9;
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorPicture, testing::ValuesIn(kEditorCases));

// What the refusal is about is real: ansilove, told the picture uses iCE
// colours, draws a bright background that no dark one matches.
TEST(EditorPicture, TheBrightBackgroundIsOneTheReaderHasNot) {
  Image judge(AnsiloveCommand(fs::path(ISSUEC_EDITOR_FIXTURE_DIR) / "moebius-ice-bright-background.ans"));
  ASSERT_NE(judge.image, nullptr);
  constexpr int kLightBlue = 0x5555FF;
  // The refusal's row and column count from 0, so its "row 1, column 8" is the cell whose corner
  // is pixel (72, 16).
  EXPECT_EQ(judge.Pixel(8 * 9, 1 * 16), kLightBlue);  // row 1, column 8, its top-left pixel
}

TEST(EditorPicture, ReadsWhatTheSauceRecordSays) {
  std::string text = ReadAll(fs::path(ISSUEC_EDITOR_FIXTURE_DIR) / "moebius-ice-comments.ans");
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::optional<issuec::SauceInfo> sauce = issuec::ReadSauce(bytes);
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->width, 80);
  EXPECT_EQ(sauce->rows, kEditorRows);
  EXPECT_TRUE(sauce->iceColours);
  EXPECT_EQ(sauce->comments, 2);
  // What is cut off is the 128-byte record, the 5 bytes of "COMNT" and two comment lines of 64
  // bytes: 261 bytes in all.
  EXPECT_EQ(issuec::WithoutSauce(bytes).size(), text.size() - 128 - 5 - 2 * 64);
}

}  // namespace
