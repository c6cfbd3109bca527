// The issue's ANSI sources through ansilove and the compiler's cells for the
// same sources through ansilove's BIN renderer: the same picture, pixel by
// pixel. Runs on the fixture and, once it is there, on reader/issue.
#include <gd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/issuec/ansi_art.h"
#include "tools/issuec/source_error.h"
#include "tools/screenshot/ansilove_render.h"

namespace {

namespace fs = std::filesystem;

struct AnsiSource {
  const char* file;
  int rows;
};

constexpr AnsiSource kSources[] = {
    {"title.ans", 23},        {"bar.ans", 2},           {"viewer-header.ans", 4},
    {"viewer-footer.ans", 3}, {"box-info.ans", 10},     {"box-articles.ans", 16},
    {"box-reviews.ans", 8},   {"01-news.ans", 85},      {"02-members.ans", 51},
};

struct Image {
  gdImagePtr image = nullptr;
  explicit Image(const std::vector<std::uint8_t>& png)
      : image(png.empty() ? nullptr
                          : gdImageCreateFromPngPtr(static_cast<int>(png.size()),
                                                    const_cast<std::uint8_t*>(png.data()))) {}
  ~Image() {
    if (image) gdImageDestroy(image);
  }
  int Pixel(int x, int y) const {
    int c = gdImageGetPixel(image, x, y);
    return gdImageRed(image, c) << 16 | gdImageGreen(image, c) << 8 | gdImageBlue(image, c);
  }
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ExpectSamePicture(const fs::path& path, int rows) {
  SCOPED_TRACE(path.string());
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

  ASSERT_EQ(gdImageSX(ansi.image), 80 * 9);
  ASSERT_EQ(gdImageSX(cells.image), 80 * 9);
  ASSERT_EQ(gdImageSY(cells.image), rows * 16);
  // ansilove makes its picture as tall as the last row it wrote.
  ASSERT_EQ(gdImageSY(ansi.image), picture.writtenRows * 16);
  int differences = 0;
  for (int y = 0; y < gdImageSY(cells.image); ++y) {
    for (int x = 0; x < gdImageSX(cells.image); ++x) {
      int want = y < gdImageSY(ansi.image) ? ansi.Pixel(x, y) : 0;
      if (cells.Pixel(x, y) != want && ++differences <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): row " << y / 16 << ", column " << x / 9;
    }
  }
  EXPECT_EQ(differences, 0);
}

class AnsiloveAgrees : public testing::TestWithParam<const char*> {};

TEST_P(AnsiloveAgrees, OnEveryAnsiSource) {
  fs::path folder = GetParam();
  bool any = false;
  for (const AnsiSource& s : kSources) {
    if (!fs::exists(folder / s.file)) continue;
    any = true;
    ExpectSamePicture(folder / s.file, s.rows);
  }
  if (!any) GTEST_SKIP() << "no ANSI sources in " << folder.string() << " yet";
}

INSTANTIATE_TEST_SUITE_P(Issues, AnsiloveAgrees,
                         testing::Values(ISSUEC_FIXTURE_DIR, ZINTRA_REAL_ISSUE_DIR),
                         [](const testing::TestParamInfo<const char*>& info) {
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
    fs::path file = fs::temp_directory_path() / ("ansilove-case-" + std::to_string(getpid()) + ".ans");
    std::ofstream(file, std::ios::binary) << c;
    ExpectSamePicture(file, 6);
    fs::remove(file);
  }
}

}  // namespace
