#include "reader/painters.h"

namespace reader {

void PaintBackground(console::Pc& pc, const IssueImage& image) {
  pc.WriteCells(0, 0, image.backgroundPicture.data(), static_cast<int>(image.backgroundPicture.size()));
}

void PaintBar(console::Pc& pc, const IssueImage& image) {
  // 159 cells: row 23 and row 24 up to column 78.
  pc.WriteCells(23, 0, image.barPicture.data(), static_cast<int>(image.barPicture.size()));
}

void ShowBarItem(console::Pc& pc, const IssueImage& image, MenuId menu) {
  PaintBar(pc, image);
  // Quit has no drop-down of its own to cover one left open: the background does.
  if (menu == MenuId::Quit) PaintBackground(pc, image);
  const layout::MenuRow& bar = layout::Menu(menu);
  pc.WriteString(23, bar.barColumn, image.BarLabel(menu), static_cast<int>(bar.barLabel.size()),
                 kHighlightedBarLabel);
}

void PaintDropDown(console::Pc& pc, const IssueImage& image, MenuId menu) {
  ShowBarItem(pc, image, menu);
  const layout::MenuRow& bar = layout::Menu(menu);
  const console::Cell* cells = image.BoxPicture(menu).data();
  const int width = bar.boxWidth;
  // The top frame row, the rows under it each with a shadow cell, the shadow row.
  pc.WriteCells(bar.boxRow, bar.boxColumn, cells, width);
  cells += width;
  for (int row = 1; row <= bar.boxRows; ++row) {
    pc.WriteCells(bar.boxRow + row, bar.boxColumn, cells, width + 1);
    cells += width + 1;
  }
  pc.WriteCells(bar.boxRow + bar.boxRows + 1, bar.boxColumn + 2, cells, width - 1);
}

void ShowItem(console::Pc& pc, const IssueImage& image, MenuId menu, int item) {
  PaintDropDown(pc, image, menu);
  const layout::MenuRow& bar = layout::Menu(menu);
  const int entryNumber = layout::EntryNumberOf(menu, item);
  const int row = layout::Entry(entryNumber).itemRow;
  const int first = bar.boxColumn + 1;
  const int last = bar.boxColumn + bar.boxWidth - 2;
  pc.WriteString(row, first, image.Label(entryNumber), bar.labelWidth, kHighlightedItem);
  pc.WriteString(row, first, &layout::kMarkerChar, 1, kHighlightedItem);
  pc.WriteString(row, last, &layout::kMarkerChar, 1, kHighlightedItem);
}

}  // namespace reader
