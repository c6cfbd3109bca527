// The issue as one constant block: pictures, texts, titles, credits,
// labels, the farewell message, and the two tables that tie them together.
// The block is generated at build time from reader/issue/ by tools/issuec.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/cell.h"

namespace reader {

using console::Cell;

enum class MenuId : std::uint8_t { Info, Articles, Reviews, Quit };
enum class TextKind : std::uint8_t { CellText, PlainText };

inline constexpr int kTitleWidth = 26;
inline constexpr int kCreditWidth = 30;
inline constexpr int kEntryCount = 13;
inline constexpr int kCreditCount = 8;
inline constexpr int kMaxItems = 7;
inline constexpr int kLineWidth = 80;
inline constexpr int kWindowLines = 17;

// One menu of the bar. Offsets index the image's arrays.
struct BarMenu {
  MenuId id;
  std::uint8_t barLabelOffset;  // into barLabels
  std::uint8_t barLabelWidth;
  std::uint8_t barColumn;
  std::uint8_t boxRow, boxColumn, boxWidth, boxRows;  // no drop-down: all 0
  std::uint8_t itemCount;
  std::array<std::uint8_t, kMaxItems> itemRows;
  std::uint8_t labelWidth;      // boxWidth - 2
  std::uint8_t firstEntry;      // 1-based entry number of item 1 (0: none)
};

// One entry of the issue.
struct MenuEntry {
  MenuId menu;
  std::uint8_t item;      // 1-based within the menu
  std::uint8_t itemRow;
  std::uint16_t labelOffset;  // into itemLabels, labelWidth characters
  TextKind kind;
  std::uint32_t textOffset;   // byte offset into entryTexts
  std::uint16_t textLength;   // cells (CellText) or characters (PlainText)
  std::uint8_t lines;
  std::uint8_t maxTopLine;
  std::uint8_t titleLength;
  std::uint8_t quoteColumn;
  std::uint8_t credit;        // 1-8
};

struct IssueImage {
  std::array<Cell, 1840> backgroundPicture;
  std::array<Cell, 159> barPicture;
  std::array<Cell, 227> infoBoxPicture;
  std::array<Cell, 397> articlesBoxPicture;
  std::array<Cell, 189> reviewsBoxPicture;
  std::array<Cell, 320> viewerHeader;
  std::array<Cell, 240> viewerFooter;
  std::array<std::uint8_t, 57570> entryTexts;
  std::array<std::array<std::uint8_t, kTitleWidth>, kEntryCount> titles;
  std::array<std::array<std::uint8_t, kCreditWidth>, kCreditCount> credits;
  std::array<std::uint8_t, 10 + 8 + 7 + 4> barLabels;
  std::uint8_t markerChar;
  std::array<std::uint8_t, 4 * 20 + 7 * 22 + 2 * 21> itemLabels;
  std::uint16_t plainTextStride;  // 80
  std::uint16_t cellTextStride;   // 160
  std::array<std::uint8_t, 97> farewellMessage;
  std::array<BarMenu, 4> menuTable;
  std::array<MenuEntry, kEntryCount> entryTable;

  const BarMenu& Menu(MenuId id) const { return menuTable[static_cast<int>(id)]; }
  // Entry number 1-13.
  const MenuEntry& Entry(int number) const { return entryTable[number - 1]; }
  // The entry of item `item` (1-based) of a menu that has a drop-down.
  int EntryNumberOf(MenuId id, int item) const { return Menu(id).firstEntry + item - 1; }
  const MenuEntry& EntryOf(MenuId id, int item) const { return Entry(EntryNumberOf(id, item)); }
  std::span<const Cell> BoxPicture(MenuId id) const {
    switch (id) {
      case MenuId::Info: return infoBoxPicture;
      case MenuId::Articles: return articlesBoxPicture;
      case MenuId::Reviews: return reviewsBoxPicture;
      case MenuId::Quit: break;
    }
    return {};
  }
  const std::uint8_t* BarLabel(MenuId id) const { return &barLabels[Menu(id).barLabelOffset]; }
  const std::uint8_t* Label(const MenuEntry& e) const { return &itemLabels[e.labelOffset]; }
  const std::uint8_t* Title(int entryNumber) const { return titles[entryNumber - 1].data(); }
  const std::uint8_t* Credit(int creditNumber) const { return credits[creditNumber - 1].data(); }
  // Text line n (0-based) of an entry starts here.
  const std::uint8_t* TextLine(const MenuEntry& e, int n) const {
    return &entryTexts[e.textOffset +
                       n * (e.kind == TextKind::CellText ? cellTextStride : plainTextStride)];
  }
};

// The issue, built into the program.
extern const IssueImage kIssueImage;

}  // namespace reader
