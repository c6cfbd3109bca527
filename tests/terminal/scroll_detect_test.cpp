// The band search on screens built row by row: which band and distance it
// finds, what the screen image's scroll (the renderer's) leaves, and the
// bands of a frame against a plain search that tries every band.
#include "scroll_detect.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "screen_image.h"

namespace console::terminal {
namespace {

// Up to `most` shifts from `shown` towards `wanted`, as the renderer
// searches (the images are large: kept off the stack).
std::vector<VerticalShift> Search(const ShownScreen& shown, const ShownScreen& wanted, IncomingLines incoming = {},
                                  int most = 1) {
  auto shownImage = std::make_unique<ScreenImage>(shown);
  auto wantedImage = std::make_unique<ScreenImage>(wanted);
  auto search = std::make_unique<BandSearch>();
  std::vector<VerticalShift> shifts(static_cast<std::size_t>(most));
  shifts.resize(static_cast<std::size_t>(search->Find(*shownImage, *wantedImage, incoming, shifts.data(), most)));
  return shifts;
}
VerticalShift FindOne(const ShownScreen& shown, const ShownScreen& wanted) {
  const std::vector<VerticalShift> shifts = Search(shown, wanted);
  return shifts.empty() ? VerticalShift{} : shifts[0];
}

// A row of a screen: text line `id` (each id its own characters, grey on
// a background, by default blue), or blanks in a background.
struct RowPlan {
  int id;
  std::uint32_t background = 1;
  int length = 60;
};
RowPlan Text(int id, int length = 60, std::uint32_t background = 1) { return {id, background, length}; }
RowPlan Blank(std::uint32_t background) { return {-1, background, 0}; }

void FillRow(ShownScreen& screen, int row, RowPlan plan) {
  for (int column = 0; column < kColumns; ++column) {
    ShownCell& cell = screen[row * kColumns + column];
    cell = BlankCell(plan.background);
    if (plan.id < 0 || column < 2 || column >= 2 + plan.length) continue;
    // The id in the first two letters keeps every line unlike every other.
    const int glyph = column == 2   ? 'A' + plan.id / 26 % 26
                      : column == 3 ? 'a' + plan.id % 26
                                    : '!' + (plan.id * 7 + column * 13) % 90;
    cell = {7, plan.background, static_cast<std::uint8_t>(glyph), false};
  }
}

// Rows 0-24 as text lines 0-24, then `changes` as {row, plan} pairs.
using RowChange = std::pair<int, RowPlan>;
ShownScreen Screen(std::initializer_list<RowChange> changes = {}) {
  ShownScreen screen{};
  for (int row = 0; row < kRows; ++row) FillRow(screen, row, Text(row));
  for (const auto& [row, plan] : changes) FillRow(screen, row, plan);
  return screen;
}

// Rows [top, bottom] of the standard screen moved by `lines` (up when
// positive), the rows that come in as `incoming`.
ShownScreen Moved(int top, int bottom, int lines, RowPlan incoming) {
  ShownScreen screen = Screen();
  for (int row = top; row <= bottom; ++row) {
    const int from = row + lines;
    FillRow(screen, row, from >= top && from <= bottom ? Text(from) : incoming);
  }
  return screen;
}

struct DetectCase {
  const char* name;
  ShownScreen shown, wanted;
  int top, bottom, lines;  // lines 0: no shift expected
  std::uint32_t background = 0;
};

void PrintTo(const DetectCase& c, std::ostream* out) { *out << c.name; }
class FindsTheShift : public testing::TestWithParam<DetectCase> {};

TEST_P(FindsTheShift, BandDistanceAndBackground) {
  const DetectCase& c = GetParam();
  const VerticalShift shift = FindOne(c.shown, c.wanted);
  EXPECT_EQ(shift.lines, c.lines);
  if (c.lines == 0) return;
  EXPECT_EQ(shift.top, c.top);
  EXPECT_EQ(shift.bottom, c.bottom);
  EXPECT_EQ(shift.background, c.background);
  EXPECT_GT(shift.savedBytes, kShiftOverheadBytes);
}

ShownScreen WithHighlight(ShownScreen screen, int row) {
  for (int column = 10; column < 30; ++column) screen[row * kColumns + column].background = 4;
  return screen;
}

ShownScreen ShortLines() {
  ShownScreen screen{};
  for (int row = 0; row < kRows; ++row) FillRow(screen, row, Blank(0));
  for (int row = 10; row <= 12; ++row) FillRow(screen, row, Text(row, 4, 0));
  return screen;
}
ShownScreen ShortLinesMovedUp() {
  ShownScreen screen = ShortLines();
  FillRow(screen, 10, Text(11, 4, 0));
  FillRow(screen, 11, Text(12, 4, 0));
  FillRow(screen, 12, Blank(0));
  return screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindsTheShift,
    testing::Values(
        DetectCase{"NothingChanged", Screen(), Screen(), 0, 0, 0},
        DetectCase{"WindowUpOneLine", Screen(), Moved(4, 20, 1, Text(100)), 4, 20, 1, 1},
        DetectCase{"WindowDownOneLine", Screen(), Moved(4, 20, -1, Text(101)), 4, 20, -1, 1},
        DetectCase{"WindowUpThreeBlankLinesComeIn", Screen(), Moved(4, 20, 3, Blank(2)), 4, 20, 3, 2},
        DetectCase{"WindowDownFiveLines", Screen(), Moved(3, 22, -5, Blank(6)), 3, 22, -5, 6},
        DetectCase{"WholeScreenUp", Screen(), Moved(0, 24, 1, Text(102)), 0, 24, 1, 1},
        DetectCase{"TheFarthestShift", Screen(), Moved(0, 24, kMaxShift, Blank(3)), 0, 24, kMaxShift, 3},
        // A moved line is highlighted too: the diff repaints it after the shift.
        DetectCase{"MovedWithAHighlight", Screen(), WithHighlight(Moved(4, 20, 1, Text(103)), 9), 4, 20, 1, 1},
        // The cells around the window changed as well (a new status line).
        DetectCase{"MovedAndElsewhereChanged", Screen(),
                   [] {
                     ShownScreen s = Moved(4, 20, 1, Text(104));
                     FillRow(s, 24, Text(105));
                     return s;
                   }(),
                   4, 20, 1, 1},
        DetectCase{"ShortLinesDoNotPayForTheSequences", ShortLines(), ShortLinesMovedUp(), 0, 0, 0},
        DetectCase{"AllNewContent", Screen(),
                   [] {
                     ShownScreen s{};
                     for (int row = 0; row < kRows; ++row) FillRow(s, row, Text(200 + row));
                     return s;
                   }(),
                   0, 0, 0},
        DetectCase{"BlankRowsEverywhereStayPut", Screen({{5, Blank(1)}, {6, Blank(1)}, {7, Blank(1)}}),
                   Screen({{5, Blank(1)}, {6, Blank(1)}, {7, Blank(1)}, {12, Text(300)}}), 0, 0, 0}),
    [](const testing::TestParamInfo<DetectCase>& info) { return std::string(info.param.name); });

// After the detected shift, scrolled as the renderer scrolls what the
// terminal shows, the screen equals the wanted one except the rows that
// came in with new text (which the cell diff then draws); every row's hash
// and keys are those of the cells it holds.
struct ApplyCase {
  const char* name;
  ShownScreen wanted;
  std::array<bool, kRows> stillDifferent;
};

std::array<bool, kRows> Only(std::initializer_list<int> rows) {
  std::array<bool, kRows> flags{};
  for (int row : rows) flags[row] = true;
  return flags;
}

void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }
class AppliesTheShift : public testing::TestWithParam<ApplyCase> {};

TEST_P(AppliesTheShift, LeavesOnlyTheNewTextToDraw) {
  const ApplyCase& c = GetParam();
  const VerticalShift shift = FindOne(Screen(), c.wanted);
  ASSERT_TRUE(shift);
  auto image = std::make_unique<ScreenImage>(Screen());
  for (int row = 0; row < kRows; ++row) image->Keys(row);  // known before, so the scroll must move them
  image->Scroll(shift, BlankCell(shift.background));
  for (int row = 0; row < kRows; ++row) {
    bool same = true;
    for (int column = 0; column < kColumns; ++column)
      same = same && image->Row(row)[column] == c.wanted[row * kColumns + column];
    EXPECT_EQ(!same, c.stillDifferent[row]) << "row " << row;
    EXPECT_EQ(image->Hash(row), HashRow(image->Row(row))) << "row " << row;
    const std::uint32_t* keys = image->Keys(row);
    for (int column = 0; column < kColumns; ++column)
      ASSERT_EQ(keys[column], CellKey(image->Row(row)[column], column)) << "row " << row << " column " << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppliesTheShift,
    testing::Values(ApplyCase{"UpWithText", Moved(4, 20, 1, Text(100)), Only({20})},
                    ApplyCase{"DownWithText", Moved(4, 20, -2, Text(101)), Only({4, 5})},
                    ApplyCase{"UpWithBlanks", Moved(2, 9, 3, Blank(5)), Only({})},
                    ApplyCase{"DownWithBlanks", Moved(0, 24, -4, Blank(0)), Only({})},
                    ApplyCase{"LastRowsUp", Moved(19, 24, 2, Blank(1)), Only({})}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

// A row copied from another image, or told it now shows another's row,
// takes that row's hash, keys and blank cost as far as they are known, and
// keeps none of its own: a blank cost kept from the row's old content would
// mislead the band search.
TEST(ScreenImageRows, TakeWhatTheirSourceKnowsAndNothingOld) {
  auto from = std::make_unique<ScreenImage>(Screen());
  auto to = std::make_unique<ScreenImage>(Moved(0, 24, 1, Blank(2)));
  from->Keys(3);
  from->SetBlankCost(3, 17);
  to->Keys(5);
  to->SetBlankCost(5, 99);
  to->CopyRow(5, *from, 3);
  EXPECT_TRUE(to->SameRow(5, *from, 3));
  EXPECT_EQ(to->BlankCost(5), 17);
  for (int column = 0; column < kColumns; ++column) ASSERT_EQ(to->Keys(5)[column], from->Keys(3)[column]);
  // Row 4 of `from` has neither keys nor a blank cost worked out.
  to->TakeSummary(5, *from, 4);
  EXPECT_EQ(to->Hash(5), from->Hash(4));
  EXPECT_EQ(to->BlankCost(5), -1);
}

// Every band of a frame found in one search is what searching again on the
// screen each shift leaves would find, band after band: random screens with
// several windows moved, rows redrawn and cells changed.
ShownScreen RandomFrame(std::mt19937& random) {
  ShownScreen screen = Screen();
  auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  for (int moves = pick(1, 4); moves > 0; --moves) {
    const int top = pick(0, kRows - 2), bottom = pick(top + 1, kRows - 1);
    const int reach = bottom - top;
    const int lines = pick(1, reach) * (pick(0, 1) == 0 ? 1 : -1);
    const ShownScreen before = screen;
    for (int row = top; row <= bottom; ++row) {
      const int from = row + lines;
      if (from >= top && from <= bottom)
        std::copy_n(before.begin() + from * kColumns, kColumns, screen.begin() + row * kColumns);
      else
        FillRow(screen, row, pick(0, 2) == 0 ? Blank(static_cast<std::uint32_t>(pick(0, 3))) : Text(pick(100, 400)));
    }
  }
  for (int redrawn = pick(0, 3); redrawn > 0; --redrawn) FillRow(screen, pick(0, kRows - 1), Text(pick(500, 900)));
  for (int cells = pick(0, 40); cells > 0; --cells)
    screen[pick(0, kCellCount - 1)] = {static_cast<std::uint32_t>(pick(0, 15)), static_cast<std::uint32_t>(pick(0, 3)),
                                       static_cast<std::uint8_t>(pick(0x21, 0xFE)), false};
  return screen;
}

// The plain search: every band at every distance that brings back the old
// content of a changed row (the most such rows first, up to three
// distances, none with under half the votes of the first), each band's
// saving summed cell by cell; the first best band in the order of top,
// then bottom. Lines that come in are costed as blanks in the row's own
// background, as the renderer's search estimates them.
int DrawCost(const ShownCell* want, const ShownCell* have) {
  int cost = 0;
  for (int column = 0; column < kColumns; ++column)
    if (!(want[column] == have[column])) cost += Cp437Utf8Length(want[column].glyph);
  return cost;
}

struct PlainSearch {
  ShownScreen screen;  // what the terminal shows as the shifts so far leave it
  const ShownScreen& wanted;

  const ShownCell* Row(const ShownScreen& s, int row) const { return s.data() + row * kColumns; }
  bool Differs(int row) const { return !SameCells(Row(screen, row), Row(wanted, row), kColumns); }
  // What a line that came in at `row` shows: blanks in the row's own
  // background or in the given one, or unknown (drawn whole).
  ShownCell IncomingCell(int row, IncomingLines incoming) const {
    if (incoming.kind == IncomingLines::Unknown) return kUnknownCell;
    return BlankCell(incoming.kind == IncomingLines::Background ? incoming.background
                                                                : Row(wanted, row)[kColumns / 2].background);
  }
  int Incoming(int row, IncomingLines incoming) const {
    std::array<ShownCell, kColumns> line;
    line.fill(IncomingCell(row, incoming));
    return DrawCost(Row(wanted, row), line.data());
  }

  VerticalShift Find(IncomingLines incoming) const {
    std::array<int, 2 * kMaxShift + 1> votes{};
    for (int row = 0; row < kRows; ++row)
      for (int from = 0; from < kRows; ++from)
        if (from != row && Differs(row) && SameCells(Row(screen, from), Row(wanted, row), kColumns))
          ++votes[from - row + kMaxShift];
    std::vector<int> distances;
    int leader = 0;
    while (distances.size() < 3) {
      int pick = 0;
      for (int lines = 1; lines <= kMaxShift; ++lines)
        for (int distance : {lines, -lines})
          if (votes[distance + kMaxShift] > (pick == 0 ? 0 : votes[pick + kMaxShift])) pick = distance;
      if (pick == 0 || 2 * votes[pick + kMaxShift] < leader) break;
      if (leader == 0) leader = votes[pick + kMaxShift];
      distances.push_back(pick);
      votes[pick + kMaxShift] = 0;
    }
    std::array<int, kRows> stay{};
    int changed = 0;
    for (int row = 0; row < kRows; ++row) changed += stay[row] = Differs(row) ? DrawCost(Row(wanted, row), Row(screen, row)) : 0;
    VerticalShift best;
    if (distances.empty() || changed <= kShiftOverheadBytes) return best;
    for (int lines : distances) {
      const int count = lines > 0 ? lines : -lines;
      int bandSaved = INT_MIN, bandTop = 0, bandBottom = 0;
      for (int top = 0; top < kRows; ++top)
        for (int bottom = top + count; bottom < kRows; ++bottom) {
          int saved = 0;
          for (int row = top; row <= bottom; ++row) {
            const int from = row + lines;
            saved += stay[row] - (from >= top && from <= bottom ? DrawCost(Row(wanted, row), Row(screen, from)) : Incoming(row, incoming));
          }
          if (saved > bandSaved) {
            bandSaved = saved;
            bandTop = top;
            bandBottom = bottom;
          }
        }
      if (bandSaved > kShiftOverheadBytes && bandSaved > best.savedBytes) {
        const int firstNew = lines > 0 ? bandBottom - count + 1 : bandTop;
        best = {bandTop, bandBottom, lines, IncomingCell(firstNew, incoming).background, bandSaved};
        if (incoming.kind == IncomingLines::Unknown) best.background = Row(wanted, firstNew)[kColumns / 2].background;
      }
    }
    return best;
  }

  // The band moved cell by cell, the lines that come in blank or unknown.
  void Apply(const VerticalShift& shift, IncomingLines incoming) {
    const bool unknown = incoming.kind == IncomingLines::Unknown;
    const ShownScreen before = screen;
    for (int row = shift.top; row <= shift.bottom; ++row) {
      const int from = row + shift.lines;
      for (int column = 0; column < kColumns; ++column)
        screen[row * kColumns + column] = from >= shift.top && from <= shift.bottom ? before[from * kColumns + column]
                                          : unknown ? kUnknownCell
                                                    : BlankCell(shift.background);
    }
  }
};

TEST(FindsEveryBand, AsThePlainSearchOverEveryBand) {
  std::mt19937 random(12);
  int severalBands = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // The lines that come in: blank in their rows' backgrounds, unknown,
    // or blank in one background (the door's).
    IncomingLines incoming;
    if (trial % 4 == 3) incoming.kind = IncomingLines::Unknown;
    if (trial % 4 == 1) incoming = {IncomingLines::Background, 0};
    const ShownScreen shown = trial % 2 == 0 ? Screen() : RandomFrame(random);
    const ShownScreen wanted = RandomFrame(random);
    const std::vector<VerticalShift> found = Search(shown, wanted, incoming, 4);
    severalBands += found.size() > 1;

    PlainSearch plain{shown, wanted};
    std::size_t expected = 0;
    for (; expected < 4; ++expected) {
      int differing = 0;
      for (int row = 0; row < kRows; ++row) differing += plain.Differs(row);
      if (differing < 2) break;
      const VerticalShift shift = plain.Find(incoming);
      if (!shift) break;
      ASSERT_LT(expected, found.size()) << "trial " << trial;
      EXPECT_EQ(found[expected].top, shift.top) << "trial " << trial << " band " << expected;
      EXPECT_EQ(found[expected].bottom, shift.bottom) << "trial " << trial << " band " << expected;
      EXPECT_EQ(found[expected].lines, shift.lines) << "trial " << trial << " band " << expected;
      EXPECT_EQ(found[expected].background, shift.background) << "trial " << trial << " band " << expected;
      EXPECT_EQ(found[expected].savedBytes, shift.savedBytes) << "trial " << trial << " band " << expected;
      plain.Apply(shift, incoming);
    }
    EXPECT_EQ(found.size(), expected) << "trial " << trial;
  }
  EXPECT_GT(severalBands, 20);  // the cases reach the later searches
}

}  // namespace
}  // namespace console::terminal
