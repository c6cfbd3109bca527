// The menu and entry tables of an IssueImage, composed from the fixed
// layout: label offsets follow the tables' order, text offsets are given.
// The marker character and the text strides come with them.
#pragma once

#include <array>
#include <cstdint>

#include "issue_format/issue_layout.h"

namespace reader::layout {

// Fills both tables in one pass each, keeping running sums for the label offsets and first
// entries. The casts to narrow fields drop high bits silently, so larger values in the layout
// tables need a check here; the longest text, 8000, needs the 16-bit field.
inline void FillTables(IssueImage& image, const std::array<std::uint32_t, kEntryCount>& textOffsets) {
  int barLabelOffset = 0, firstEntry = 1;
  for (int m = 0; m < 4; ++m) {
    const MenuRow& row = kMenuTable[m];
    BarMenu& menu = image.menuTable[m];
    menu.id = row.id;
    // The sum before this label is added: 0, 10, 18 and 25 for the four menus.
    menu.barLabelOffset = static_cast<std::uint8_t>(barLabelOffset);
    menu.barLabelWidth = static_cast<std::uint8_t>(row.barLabel.size());
    barLabelOffset += static_cast<int>(row.barLabel.size());
    menu.barColumn = static_cast<std::uint8_t>(row.barColumn);
    menu.boxRow = static_cast<std::uint8_t>(row.boxRow);
    menu.boxColumn = static_cast<std::uint8_t>(row.boxColumn);
    menu.boxWidth = static_cast<std::uint8_t>(row.boxWidth);
    menu.boxRows = static_cast<std::uint8_t>(row.boxRows);
    menu.itemCount = static_cast<std::uint8_t>(row.itemCount);
    // Menus with fewer than seven items copy zeros into the unused places.
    for (int i = 0; i < kMaxItems; ++i) menu.itemRows[i] = static_cast<std::uint8_t>(row.itemRows[i]);
    menu.labelWidth = static_cast<std::uint8_t>(row.labelWidth);
    // Gives 1, 5 and 12, and 0 for Quit, which has no items.
    menu.firstEntry = static_cast<std::uint8_t>(row.itemCount > 0 ? firstEntry : 0);
    firstEntry += row.itemCount;
  }
  int labelOffset = 0;
  for (int n = 0; n < kEntryCount; ++n) {
    const EntryRow& row = kEntryTable[n];
    MenuEntry& entry = image.entryTable[n];
    entry.menu = row.menu;
    entry.item = static_cast<std::uint8_t>(row.item);
    entry.itemRow = static_cast<std::uint8_t>(row.itemRow);
    // Labels lie end to end in entry order, each as wide as its menu's labels: entry 5 starts at 4
    // * 20 = 80, entry 12 at 80 + 7 * 22 = 234.
    entry.labelOffset = static_cast<std::uint16_t>(labelOffset);
    labelOffset += kMenuTable[static_cast<int>(row.menu)].labelWidth;
    entry.kind = row.kind;
    // Not summed like the labels, because texts are stored in another order: entry 9 comes before
    // 8 and 7.
    entry.textOffset = textOffsets[n];
    entry.textLength = static_cast<std::uint16_t>(row.textLength);
    entry.lines = static_cast<std::uint8_t>(row.lines);
    entry.maxTopLine = static_cast<std::uint8_t>(row.maxTopLine);
    entry.titleLength = static_cast<std::uint8_t>(row.titleLength);
    entry.quoteColumn = static_cast<std::uint8_t>(row.quoteColumn);
    entry.credit = static_cast<std::uint8_t>(row.credit);
  }
  image.markerChar = kMarkerChar;
  // Bytes from one text line to the next: 80 for plain text, 160 for cells with their attributes.
  image.plainTextStride = static_cast<std::uint16_t>(kLineWidth * BytesPerCell(PlainText));
  image.cellTextStride = static_cast<std::uint16_t>(kLineWidth * BytesPerCell(CellText));
}

}  // namespace reader::layout
