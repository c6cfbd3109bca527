#include "reader/article_viewer.h"

#include <algorithm>
#include <array>

#include "issue_format/issue_layout.h"
#include "reader/keys.h"

namespace reader {
namespace {

constexpr console::Attribute kCleared = 0x00;     // black on black
constexpr console::Attribute kFooterText = 0x70;  // black on light grey
constexpr console::Attribute kPlainTopLine = 0x08;
constexpr console::Attribute kPlainLines = 0x07;
constexpr int kWindowRow = 4;
constexpr int kWindowCells = kWindowLines * kLineWidth;  // 1,360
constexpr int kFooterRow = 21;
constexpr int kFooterTextRow = 22;
constexpr int kCreditColumn = 44;
constexpr std::uint8_t kQuote = 0x27;

void DrawFrame(console::Pc& pc, const IssueImage& image, const layout::EntryRow& entry,
               const Selection& selection) {
  pc.ClearRectangle(0, 0, 24, 79, kCleared);
  pc.WriteCells(0, 0, image.viewerHeader.data(), static_cast<int>(image.viewerHeader.size()));
  pc.WriteCells(kFooterRow, 0, image.viewerFooter.data(), static_cast<int>(image.viewerFooter.size()));
  pc.WriteString(kFooterTextRow, layout::kTitleColumn, selection.title, kTitleWidth, kFooterText);
  pc.WriteString(kFooterTextRow, kCreditColumn, selection.creditText, kCreditWidth, kFooterText);
  // After the title, so a short title's trailing blanks take the closing mark.
  pc.SetCursorPosition(kFooterTextRow, entry.quoteColumn);
  pc.WriteCharAtCursor(kQuote, kFooterText);
}

// Blanks the window's cells from `first` (0-based within the window) on.
// A text whose last line is partial ends inside the window only at its
// last top line, so a window drawn a line higher left text there.
void ClearWindowFrom(console::Pc& pc, int first) {
  if (first >= kWindowCells) return;
  const int row = kWindowRow + first / kLineWidth;
  pc.ClearRectangle(row, first % kLineWidth, row, kLineWidth - 1, kCleared);
  const int lastRow = kWindowRow + kWindowLines - 1;
  if (row < lastRow) pc.ClearRectangle(row + 1, 0, lastRow, kLineWidth - 1, kCleared);
}

// The window from text line `top`; the clamp keeps it inside the text.
void DrawWindow(console::Pc& pc, const layout::EntryRow& entry, const Selection& selection, int top) {
  const int count = std::min(kWindowCells, entry.textLength - top * kLineWidth);
  ClearWindowFrom(pc, count);
  if (entry.kind == TextKind::CellText) {
    // The text stores each cell as its character byte, then its attribute.
    std::array<console::Cell, kWindowCells> cells;
    const std::uint8_t* bytes = selection.text + top * kLineWidth * 2;
    for (int i = 0; i < count; ++i) cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
    pc.WriteCells(kWindowRow, 0, cells.data(), count);
    return;
  }
  const std::uint8_t* characters = selection.text + top * kLineWidth;
  pc.WriteString(kWindowRow, 0, characters, std::min(count, kLineWidth), kPlainTopLine);
  if (count > kLineWidth)
    pc.WriteString(kWindowRow + 1, 0, characters + kLineWidth, count - kLineWidth, kPlainLines);
}

}  // namespace

void ShowArticle(console::Pc& pc, const IssueImage& image, const Selection& selection) {
  const layout::EntryRow& entry = layout::Entry(selection.entry);
  DrawFrame(pc, image, entry, selection);
  int top = 0;
  for (;;) {
    top = std::clamp(top, 0, entry.maxTopLine);
    DrawWindow(pc, entry, selection, top);
    const ViewerKey key = ReadViewerKey(pc);
    if (key == ViewerKey::Leave) return;
    top += ScrollStep(key);
  }
}

}  // namespace reader
