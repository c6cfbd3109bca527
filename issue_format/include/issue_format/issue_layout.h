// The fixed tables: the geometry of the bar's menus and the
// numbers of the thirteen entries, and the sizes of the content that fills
// them. The reader draws from these tables; the content compiler checks the
// issue's sources against them. The generated IssueImage holds only content.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace reader {

enum class MenuId : std::uint8_t { Info, Articles, Reviews, Quit };
enum class TextKind : std::uint8_t { CellText, PlainText };

inline constexpr int kTitleWidth = 26;
inline constexpr int kCreditWidth = 30;
// An entry's short name (its address on the web, its name on the command
// line): lowercase letters, digits and hyphens, NUL-padded.
inline constexpr int kNameWidth = 16;
inline constexpr int kEntryCount = 13;
inline constexpr int kCreditCount = 8;
inline constexpr int kMaxItems = 7;
inline constexpr int kLineWidth = 80;
inline constexpr int kWindowLines = 17;

}  // namespace reader

namespace reader::layout {

struct MenuRow {
  MenuId id;
  std::string_view barLabel;
  int barColumn;
  int boxRow, boxColumn, boxWidth, boxRows;  // no drop-down: all 0
  int itemCount;
  std::array<int, kMaxItems> itemRows;
  int labelWidth;  // boxWidth - 2
};

// clang-format off
inline constexpr std::array<MenuRow, 4> kMenuTable = {{
  // id              barLabel      barColumn boxRow boxColumn boxWidth boxRows items itemRows                       labelWidth
  {MenuId::Info,     "QoRIX Info", 12,       13,    6,        22,      8,      4,    {14, 16, 18, 20},              20},
  {MenuId::Articles, "Articles",   31,       7,     24,       24,      14,     7,    {8, 10, 12, 14, 16, 18, 20},   22},
  {MenuId::Reviews,  "Reviews",    48,       15,    40,       23,      6,      2,    {17, 19},                      21},
  {MenuId::Quit,     "Quit",       64,       0,     0,        0,       0,      0,    {},                            0},
}};
// clang-format on

struct EntryRow {
  MenuId menu;
  int item;
  int itemRow;
  TextKind kind;
  int textLength;  // cells (CellText) or characters (PlainText)
  int lines;
  int maxTopLine;
  int titleLength;
  int quoteColumn;
  int credit;
};

using enum MenuId;
using enum TextKind;

// clang-format off
inline constexpr std::array<EntryRow, kEntryCount> kEntryTable = {{
  // menu     item itemRow kind       textLength lines maxTopLine titleLength quoteColumn credit
  {Info,      1,   14,     CellText,  6799,      85,   68,        15,         22,         1},  // 1 news file
  {Info,      2,   16,     CellText,  4080,      51,   34,        16,         23,         1},  // 2 member listing
  {Info,      3,   18,     PlainText, 1280,      16,   0,         26,         33,         1},  // 3 magazine info
  {Info,      4,   20,     PlainText, 3120,      39,   22,        18,         25,         2},  // 4 programmer's notes
  {Articles,  1,   8,      PlainText, 1166,      15,   0,         24,         31,         4},  // 5 network article
  {Articles,  2,   10,     PlainText, 4560,      57,   40,        14,         21,         5},  // 6 group wars
  {Articles,  3,   12,     PlainText, 8000,      100,  83,        15,         22,         7},  // 7 trivia column
  {Articles,  4,   14,     PlainText, 4400,      55,   38,        20,         27,         3},  // 8 local art scene
  {Articles,  5,   16,     PlainText, 2720,      34,   17,        12,         19,         1},  // 9 art essay
  {Articles,  6,   18,     PlainText, 1078,      14,   0,         16,         23,         6},  // 10 poem
  {Articles,  7,   20,     PlainText, 3440,      43,   26,        14,         21,         6},  // 11 poem
  {Reviews,   1,   17,     PlainText, 5200,      65,   48,        24,         31,         8},  // 12 pack reviews
  {Reviews,   2,   19,     PlainText, 848,       11,   0,         26,         33,         8},  // 13 top picks
}};
// clang-format on

// Entry numbers in the order their texts are stored (not entry order).
inline constexpr std::array<int, kEntryCount> kTextStorageOrder = {1, 2, 3, 4,  5,  6, 9,
                                                                   8, 7, 10, 11, 12, 13};

inline constexpr int kTitleColumn = 7;  // the viewer writes the title from here
inline constexpr std::uint8_t kMarkerChar = 0xFE;

inline constexpr int BytesPerCell(TextKind kind) { return kind == CellText ? 2 : 1; }
inline constexpr int TextBytes(const EntryRow& e) { return e.textLength * BytesPerCell(e.kind); }

// Cells of a box picture: top row, middle rows with shadow cell, shadow row.
inline constexpr int BoxCells(const MenuRow& m) {
  return m.boxWidth + m.boxRows * (m.boxWidth + 1) + (m.boxWidth - 1);
}

// The rules that tie the tables, as a checkable function of any tables.
// Returns a description of the first broken rule, or an empty view.
inline constexpr std::string_view BrokenTableRule(const std::array<MenuRow, 4>& menus,
                                                  const std::array<EntryRow, kEntryCount>& entries) {
  std::array<int, 4> perMenu{};
  for (const EntryRow& e : entries) {
    if (e.menu == Quit) return "an entry belongs to Quit";
    const MenuRow& m = menus[static_cast<int>(e.menu)];
    if (e.lines != (e.textLength + kLineWidth - 1) / kLineWidth)
      return "lines is not textLength / 80 rounded up";
    int maxTop = e.lines - kWindowLines;
    if (e.maxTopLine != (maxTop > 0 ? maxTop : 0)) return "maxTopLine is not max(0, lines - 17)";
    if (e.titleLength < 1 || e.titleLength > kTitleWidth) return "titleLength outside 1-26";
    if (e.quoteColumn != kTitleColumn + e.titleLength) return "quoteColumn is not 7 + titleLength";
    if (e.item < 1 || e.item > m.itemCount) return "item outside its menu";
    if (e.itemRow != m.itemRows[e.item - 1]) return "itemRow is not the item-th row of its menu";
    if (e.credit < 1 || e.credit > kCreditCount) return "credit outside 1-8";
    ++perMenu[static_cast<int>(e.menu)];
  }
  for (const MenuRow& m : menus) {
    if (perMenu[static_cast<int>(m.id)] != m.itemCount) return "entries per menu differ from itemRows";
    if (m.itemCount > 0 && m.labelWidth != m.boxWidth - 2) return "labelWidth is not boxWidth - 2";
  }
  return {};
}

static_assert(BrokenTableRule(kMenuTable, kEntryTable).empty());

constexpr const MenuRow& Menu(MenuId id) { return kMenuTable[static_cast<int>(id)]; }
// Entry number 1-13.
constexpr const EntryRow& Entry(int number) { return kEntryTable[number - 1]; }

// The entry number of item 1 of a menu (0: the menu has no items). Entries
// are numbered in the menus' order.
constexpr int FirstEntry(MenuId id) {
  int first = 1;
  for (const MenuRow& m : kMenuTable) {
    if (m.id == id) return m.itemCount > 0 ? first : 0;
    first += m.itemCount;
  }
  return 0;
}
// The entry of item `item` (1-based) of a menu that has a drop-down.
constexpr int EntryNumberOf(MenuId id, int item) { return FirstEntry(id) + item - 1; }

// Where a menu's bar label starts in the image's barLabels: the labels in
// the bar's order, each as long as it is.
constexpr int BarLabelOffset(MenuId id) {
  int offset = 0;
  for (const MenuRow& m : kMenuTable) {
    if (m.id == id) break;
    offset += static_cast<int>(m.barLabel.size());
  }
  return offset;
}
// Where an entry's item label starts in the image's itemLabels: the labels
// in entry order, each as wide as its menu's labelWidth.
constexpr int LabelOffset(int entryNumber) {
  int offset = 0;
  for (int n = 1; n < entryNumber; ++n) offset += Menu(Entry(n).menu).labelWidth;
  return offset;
}

// The sizes of the image's content.
inline constexpr int kBackgroundCells = 23 * kLineWidth;   // rows 0-22
inline constexpr int kBarCells = 2 * kLineWidth - 1;       // rows 23-24, the last cell left out
inline constexpr int kViewerHeaderCells = 4 * kLineWidth;  // rows 0-3
inline constexpr int kViewerFooterCells = 3 * kLineWidth;  // rows 21-23
inline constexpr int kFarewellLength = 97;                 // with its closing '$'
inline constexpr int kBarLabelsLength = BarLabelOffset(Quit) + static_cast<int>(Menu(Quit).barLabel.size());
inline constexpr int kItemLabelsLength = LabelOffset(kEntryCount) + Menu(Entry(kEntryCount).menu).labelWidth;
inline constexpr int TotalTextBytes() {
  int total = 0;
  for (const EntryRow& e : kEntryTable) total += TextBytes(e);
  return total;
}
static_assert(Menu(Quit).id == Quit && Entry(kEntryCount).menu == Reviews);  // the last of each

}  // namespace reader::layout
