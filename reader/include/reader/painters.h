// The menu screens' paint operations. Each repaints whole stored pictures
// in a fixed order straight onto the PC; later writes cover earlier ones.
// None of them writes the bottom-right cell (row 24, column 79).
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"
#include "reader/reader_state.h"

namespace reader {

inline constexpr console::Attribute kHighlightedBarLabel = 0x7F;  // white on light grey
inline constexpr console::Attribute kHighlightedItem = 0x0F;      // white on black

void PaintBackground(console::Pc& pc, const IssueImage& image);
void PaintBar(console::Pc& pc, const IssueImage& image);
// The bar with `menu`'s label highlighted; for Quit the background too.
void ShowBarItem(console::Pc& pc, const IssueImage& image, MenuId menu);
// `menu`'s bar item highlighted and its drop-down box open (Info, Articles, Reviews).
void PaintDropDown(console::Pc& pc, const IssueImage& image, MenuId menu);
// The drop-down with item `item` (1-based) highlighted.
void ShowItem(console::Pc& pc, const IssueImage& image, MenuId menu, int item);

}  // namespace reader
