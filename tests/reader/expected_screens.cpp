/*
 * Rebuilds the menu and viewer screens cell by cell from an issue image, for comparison with what
 * a scripted run left on the display. One geometry table serves both the drawing and the key
 * sequences, so an error in it affects both. Drawing goes from the blank fill through the pictures
 * to labels and markers, and later writes overwrite earlier ones. A typical check builds keys,
 * passes them to RunOn and hands the expected screen and the resulting display to Differences.
 */
#include "expected_screens.h"

#include <cstdio>

#include "console/cp437.h"
#include "reader/run_reader.h"

namespace reader::testing {

// The menu's numeric value is the index, so the rows must stay in that order. Entries are numbered
// on across menus: 1-4, 5-11 and 12-13. Quit has no drop-down, hence its zeros and empty item
// list.
const MenuGeometry& GeometryOf(MenuId menu) {
  // clang-format off
  static const std::array<MenuGeometry, 4> kGeometry = {{
    // menu            barColumn width boxRow boxColumn boxWidth boxRows itemRows                      firstEntry
    {MenuId::Info,     12,       10,   13,    6,        22,      8,      {14, 16, 18, 20},             1},
    {MenuId::Articles, 31,       8,    7,     24,       24,      14,     {8, 10, 12, 14, 16, 18, 20},  5},
    {MenuId::Reviews,  48,       7,    15,    40,       23,      6,      {17, 19},                     12},
    {MenuId::Quit,     64,       4,    0,     0,        0,       0,      {},                           0},
  }};
  // clang-format on
  return kGeometry[static_cast<int>(menu)];
}

void Screen::Put(int row, int column, std::span<const Cell> run) {
  // Row and column become one running index; a run that passes the last cell of the screen throws
  // from at().
  int at = row * console::kColumns + column;
  for (const Cell& cell : run) cells.at(at++) = cell;
}

void Screen::Put(int row, int column, const std::uint8_t* characters, int count,
                 console::Attribute a) {
  int at = row * console::kColumns + column;
  for (int i = 0; i < count; ++i) cells.at(at++) = Cell{characters[i], a};
}

Screen MenuScreenOf(const IssueImage& image, ReaderState state, Cell bottomRight) {
  const MenuGeometry& g = GeometryOf(state.menu);
  Screen screen(kModeSetBlank);
  screen.At(24, 79) = bottomRight;
  screen.Put(0, 0, image.backgroundPicture);
  screen.Put(23, 0, image.barPicture);
  // Writes the selected menu's label over the bar picture in the highlight colour.
  screen.Put(23, g.barColumn, image.BarLabel(state.menu), g.barLabelWidth, 0x7F);
  if (state.item == 0) return screen;

  // The picture's rows differ in width: a top of w cells, boxRows rows of w + 1, then a bottom of
  // w - 1 set two columns in. For Info, with w = 22, the body starts at cell 22 and the bottom at
  // 22 + 8 * 23 = 206, landing on row 22 just above the bar.
  std::span<const Cell> box = image.BoxPicture(state.menu);
  const int w = g.boxWidth;
  screen.Put(g.boxRow, g.boxColumn, box.subspan(0, w));
  for (int r = 0; r < g.boxRows; ++r)
    screen.Put(g.boxRow + 1 + r, g.boxColumn, box.subspan(w + r * (w + 1), w + 1));
  screen.Put(g.boxRow + g.boxRows + 1, g.boxColumn + 2, box.subspan(w + g.boxRows * (w + 1), w - 1));

  // Items count from 1, and at() throws for an item the menu does not have.
  const int row = g.itemRows.at(state.item - 1);
  screen.Put(row, g.boxColumn + 1, image.Label(g.firstEntry + state.item - 1), w - 2, 0x0F);
  // The two markers replace the label's first and last cells, so they must be written after it.
  screen.At(row, g.boxColumn + 1) = Cell{0xFE, 0x0F};
  screen.At(row, g.boxColumn + w - 2) = Cell{0xFE, 0x0F};
  return screen;
}

Screen ViewerScreenOf(const IssueImage& image, int entryNumber, int top) {
  const layout::EntryRow& entry = layout::Entry(entryNumber);
  Screen screen(kViewerBlank);
  screen.Put(0, 0, image.viewerHeader);
  screen.Put(21, 0, image.viewerFooter);
  screen.Put(22, 7, image.Title(entryNumber), 26, 0x70);
  screen.Put(22, 44, image.Credit(entry.credit), 30, 0x70);
  screen.At(22, entry.quoteColumn) = Cell{0x27, 0x70};
  const std::uint8_t* text = image.TextLine(entryNumber, 0);
  // The window is 17 rows of 80, screen rows 4 to 20, ending just above the footer.
  for (int i = 0; i < 17 * 80; ++i) {
    const int at = top * 80 + i;
    // The length counts characters, not bytes. Window cells past the end of the text keep the
    // viewer's blank.
    if (at >= entry.textLength) break;
    Cell& cell = screen.cells[4 * 80 + i];
    // Cell text stores character and attribute in pairs, hence the doubled index. Plain text has
    // no colours of its own: the window's top row gets 0x08 and the rest 0x07, by place on screen
    // and whatever line is at the top.
    if (entry.kind == TextKind::CellText)
      cell = Cell{text[2 * at], text[2 * at + 1]};
    else
      cell = Cell{text[at], static_cast<console::Attribute>(i < 80 ? 0x08 : 0x07)};
  }
  return screen;
}

std::string Differences(const Screen& expected, const console::Display& actual) {
  std::string out;
  int shown = 0, total = 0;
  for (int i = 0; i < console::kCellCount; ++i) {
    const Cell e = expected.cells[i], a = actual.cells[i];
    if (e == a) continue;
    // Only the first eight differences are listed, but counting goes on. Ten differences give
    // eight lines and then the full total of 10.
    if (++total > 8) continue;
    char line[96];
    std::snprintf(line, sizeof line, "row %d col %d: expected %02Xh/%02Xh, got %02Xh/%02Xh\n",
                  i / 80, i % 80, e.character, e.attribute, a.character, a.attribute);
    out += line;
    ++shown;
  }
  if (total > shown) out += "... " + std::to_string(total) + " cells differ\n";
  return out;
}

std::string Utf8(std::uint8_t byte) {
  char out[4];
  // The conversion returns the number of bytes written, so the buffer needs no terminator.
  return std::string(out, console::Cp437ToUtf8(byte, out));
}

std::vector<std::string> TextRows(const Screen& screen, int rows) {
  std::vector<std::string> text;
  for (int r = 0; r < rows; ++r) {
    std::string row;
    // Only cells holding 0x20 are trimmed; a trailing 0x00 cell would stay in the row.
    int end = console::kColumns;
    while (end > 0 && screen.cells[r * console::kColumns + end - 1].character == 0x20) --end;
    for (int c = 0; c < end; ++c) row += Utf8(screen.cells[r * console::kColumns + c].character);
    text.push_back(row);
  }
  return text;
}

namespace keys {

std::string Times(int count, const std::string& key) {
  std::string out;
  for (int i = 0; i < count; ++i) out += key;
  return out;
}

std::string ToItem(MenuId menu, int item) {
  // Opening a drop-down highlights item 1, so item 3 of Articles takes Right, Enter, Down, Down.
  // The number of Rights is the menu's numeric value, which holds only when starting from Info.
  return Times(static_cast<int>(menu), Right) + Enter + Times(item - 1, Down);
}

std::string ToEntry(int entry) {
  for (MenuId menu : {MenuId::Info, MenuId::Articles, MenuId::Reviews}) {
    const MenuGeometry& g = GeometryOf(menu);
    // Entry 7 would be item 7 of Info, which has four, so the search moves on and finds item 7 - 5
    // + 1 = 3 of Articles. An entry outside 1-13 matches no menu and yields no keys.
    const int item = entry - g.firstEntry + 1;
    if (item >= 1 && item <= static_cast<int>(g.itemRows.size())) return ToItem(menu, item) + Enter;
  }
  return {};
}

}  // namespace keys

console::ScriptedRun RunOn(const IssueImage& image, const std::string& keys,
                           bool standardOutputIsScreen) {
  return console::RunScripted([&image](console::Pc& pc) { RunReaderOn(pc, image); }, keys,
                              {.standardOutputIsScreen = standardOutputIsScreen});
}

}  // namespace reader::testing
