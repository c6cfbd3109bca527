/*
 * Checks decoded ANSI pictures cell by cell against fixed positions, characters and colours. The
 * functions for title, bar, header, footer and box first compare the row count through
 * CheckRowCount, then go on to the cells even if the count is wrong. Expect and ExpectLineShade
 * compare one cell and hand a mismatch to Fault, which limits and files it. Each picture needs its
 * own PictureReport, since the fault count lives in that object. Rows and columns count from 0.
 */
#include "tools/issuec/picture_rules.h"

#include "tools/issuec/hex_text.h"

namespace issuec {
namespace {

constexpr int kColumns = 80;
constexpr std::uint8_t kLine = 0xC4;
constexpr int kBlank = 0x20;

// Light-grey band: shading blocks at both ends.
constexpr std::uint8_t kLeftBlocks[] = {0xDB, 0xB2, 0xB1, 0xB0};
constexpr std::uint8_t kRightBlocks[] = {0xB0, 0xB1, 0xB2, 0xDB};
// An attribute holds the background in bits 4 to 6 and the foreground in the low four: 7Fh is
// white (15) on light grey (7), 70h black (0) on the same grey.
constexpr int kWhiteOnGrey = 0x7F, kDarkGreyOnGrey = 0x78, kBlackOnGrey = 0x70;
constexpr int kCyanOnBlack = 0x03;

// The horizontal lines come in shades of cyan and white.
bool LineShade(console::Attribute attribute) {
  // 3 and 11 are cyan and light cyan, 7 and 15 light grey and white. Just the foreground counts:
  // 1Bh passes because its low half is 11.
  int foreground = attribute & 0x0F;
  return foreground == 3 || foreground == 11 || foreground == 7 || foreground == 15;
}

// The three shading characters B0h to B2h, and the full and half blocks DBh to DFh.
bool LogoStroke(std::uint8_t c) { return (c >= 0xB0 && c <= 0xB2) || (c >= 0xDB && c <= 0xDF); }

void CheckBandEnds(PictureReport& report, int row) {
  for (int i = 0; i < 4; ++i) {
    report.Expect(row, i, kLeftBlocks[i], kWhiteOnGrey, "band's left shading");
    report.Expect(row, 76 + i, kRightBlocks[i], kDarkGreyOnGrey, "band's right shading");
  }
}

void CheckLineRow(PictureReport& report, int row, int width, std::string_view role) {
  // A cell wrong in both character and colour gives two faults, and both count towards the
  // report's limit. Columns from `width` on are left to the caller.
  for (int c = 0; c < width; ++c) {
    report.Expect(row, c, kLine, -1, role);
    report.ExpectLineShade(row, c, role);
  }
}

// "1, 3, 5 and 7": the file rows of a box's items.
std::string ItemRowList(const reader::layout::MenuRow& menu) {
  std::string list;
  for (int i = 0; i < menu.itemCount; ++i) {
    // Only the last item is joined with " and "; a single item gets no joint at all. boxRow comes
    // off because itemRows holds screen rows.
    if (i > 0) list += i + 1 == menu.itemCount ? " and " : ", ";
    list += std::to_string(menu.itemRows[i] - menu.boxRow);
  }
  return list;
}

}  // namespace

void PictureReport::Fault(int row, int column, const std::string& what, const std::string& hint) {
  // Counts even what it drops: faults 1 to 11 go out as they are, the twelfth carries the note,
  // and from the thirteenth on nothing is added.
  if (++faults_ > kMostFaults) return;
  std::string message = "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " + what;
  if (faults_ == kMostFaults) message += " (further faults of this file not shown)";
  FilePlace place = picture_.PlaceOf(row, column);
  diagnostics_.Add(file_, place.line, place.column, message, hint);
}

void PictureReport::Expect(int row, int column, std::uint8_t character, int attribute,
                           std::string_view role) {
  // One call gives at most one fault. The colour is compared only when the character is right;
  // otherwise the hint for the character names the wanted colour as well.
  const console::Cell& cell = picture_.At(row, column);
  std::string where = role.empty() ? "" : std::string(role) + ": ";
  if (cell.character != character)
    Fault(row, column, where + "expected " + Hex(character) + ", found " + Hex(cell.character),
          "draw " + Glyph(character) + " there" + (attribute >= 0 ? " in " + SgrOf(attribute) : ""));
  else if (attribute >= 0 && cell.attribute != attribute)
    Fault(row, column, where + Hex(character) + " must be in " + Hex(attribute) + ", found " +
                           Hex(cell.attribute),
          "colour it " + SgrOf(attribute));
}

void PictureReport::ExpectLineShade(int row, int column, std::string_view role) {
  const console::Cell& cell = picture_.At(row, column);
  if (!LineShade(cell.attribute))
    Fault(row, column, std::string(role) + ": colour " + Hex(cell.attribute) +
                           " is not a shade of cyan or white",
          "draw the line in cyan, light cyan, light grey or white (ESC[0;36m, ESC[0;1;36m, ESC[0;37m, ESC[0;1;37m)");
}

void CheckRowCount(PictureReport& report, int rows) {
  const AnsiPicture& p = report.picture();
  // The fault is placed on the last row written: a title of 22 rows is reported at row 21. A
  // picture with no rows is placed at row 0, not -1.
  if (p.writtenRows != rows)
    report.Fault(p.writtenRows > 0 ? p.writtenRows - 1 : 0, 0,
                 "the picture has " + std::to_string(p.writtenRows) + " rows, it must have " +
                     std::to_string(rows),
                 p.writtenRows < rows ? "draw the missing rows (a blank written in the last row makes it count)"
                                      : "remove the rows below row " + std::to_string(rows - 1));
}

void CheckTitlePicture(PictureReport& report) {
  CheckRowCount(report, 23);
  CheckLineRow(report, 22, kColumns, "the title's bottom line");
}

void CheckBarPicture(PictureReport& report) {
  CheckRowCount(report, 2);
  CheckBandEnds(report, 0);
  // Marks the columns that belong to labels, blanks within a label included, so that the pass over
  // columns 4 to 75 leaves them out.
  std::array<bool, kColumns> label{};
  for (const auto& menu : reader::layout::kMenuTable) {
    for (std::size_t i = 0; i < menu.barLabel.size(); ++i) {
      int column = menu.barColumn + static_cast<int>(i);
      label[column] = true;
      report.Expect(0, column, static_cast<std::uint8_t>(menu.barLabel[i]), kBlackOnGrey,
                    "bar label \"" + std::string(menu.barLabel) + "\"");
    }
  }
  for (int c = 4; c < 76; ++c) {
    if (label[c]) continue;
    const console::Cell& cell = report.picture().At(0, c);
    // A blank shows no foreground, so just the light-grey background is compared: 70h and 7Fh both
    // pass.
    if (cell.character != kBlank || (cell.attribute & 0x70) != 0x70)
      report.Fault(0, c, "the bar between its labels must be blank light grey, found " +
                             Hex(cell.character) + " in " + Hex(cell.attribute),
                   "draw a blank on light grey there (ESC[0;30;47m)");
  }
  CheckLineRow(report, 1, kColumns - 1, "the bar's bottom line");
  report.Expect(1, kColumns - 1, kBlank, -1, "the screen's last cell (never shown)");
}

void CheckViewerHeader(PictureReport& report) {
  CheckRowCount(report, 4);
  // Rows 1 and 2 are free for the logo. In the two line rows a logo stroke passes in any colour,
  // while another character must be C4h in a line shade.
  for (int row : {0, 3}) {
    for (int c = 0; c < kColumns; ++c) {
      const console::Cell& cell = report.picture().At(row, c);
      if (LogoStroke(cell.character)) continue;
      report.Expect(row, c, kLine, -1, "the header's line (or a logo stroke)");
      report.ExpectLineShade(row, c, "the header's line");
    }
  }
}

void CheckViewerFooter(PictureReport& report) {
  CheckRowCount(report, 3);
  CheckLineRow(report, 0, kColumns, "the footer's top line");
  CheckLineRow(report, 2, kColumns, "the footer's bottom line");
  CheckBandEnds(report, 1);
  // The band is 4 + 2 + 1 + 69 + 4 = 80 cells. Blanks are compared by their whole colour here, so
  // 70h in column 4 is a fault.
  report.Expect(1, 4, kBlank, kWhiteOnGrey, "footer band");
  report.Expect(1, 5, kBlank, kWhiteOnGrey, "footer band");
  report.Expect(1, 6, '\'', kBlackOnGrey, "the title's opening quote");
  for (int c = 7; c < 76; ++c) report.Expect(1, c, kBlank, kBlackOnGrey, "footer band");
}

void CheckBoxPicture(PictureReport& report, const reader::layout::MenuRow& menu,
                     const std::vector<std::string>& labels) {
  const int w = menu.boxWidth, m = menu.boxRows;
  CheckRowCount(report, m + 2);
  const AnsiPicture& p = report.picture();
  // For w = 20 the box may use columns 0 to 19 in row 0, 0 to 20 in rows 1 to m, and 2 to 20 in
  // the shadow row. In rows 1 to m column w is the side shadow, and what is drawn there is left
  // free.
  auto inBox = [&](int row, int c) {
    if (row == 0) return c < w;
    if (row <= m) return c <= w;
    return row == m + 1 && c >= 2 && c <= w;
  };
  // Top frame, sides, bottom frame.
  report.Expect(0, 0, 0xDA, -1, "box corner");
  report.Expect(0, w - 1, 0xBF, -1, "box corner");
  report.Expect(m, 0, 0xC0, -1, "box corner");
  report.Expect(m, w - 1, 0xD9, -1, "box corner");
  for (int c = 1; c < w - 1; ++c) {
    report.Expect(0, c, kLine, -1, "box frame");
    report.Expect(m, c, kLine, -1, "box frame");
  }
  for (int row = 1; row < m; ++row) {
    report.Expect(row, 0, 0xB3, -1, "box frame");
    report.Expect(row, w - 1, 0xB3, -1, "box frame");
  }
  for (int c = 2; c <= w; ++c) report.Expect(m + 1, c, kLine, -1, "box shadow row");
  // Interior: the item labels on their rows, blank elsewhere.
  for (int row = 1; row < m; ++row) {
    int item = -1;
    for (int i = 0; i < menu.itemCount; ++i)
      if (menu.itemRows[i] == menu.boxRow + row) item = i;
    for (int c = 1; c < w - 1; ++c) {
      const console::Cell& cell = p.At(row, c);
      if (item < 0) {
        if (cell.character != kBlank)
          report.Fault(row, c, "the box's interior off the item rows must be blank, found " +
                                   Hex(cell.character),
                       "clear it: the items stand on file rows " + ItemRowList(menu));
        continue;
      }
      // The label starts in column 1, right after the frame, so `labels` needs one string of w - 2
      // bytes for each item.
      std::uint8_t want = static_cast<std::uint8_t>(labels[item][c - 1]);
      // A visible character must be exactly 03h; a blank in the label needs only a black
      // background, as its foreground doesn't show.
      if (cell.character != want)
        report.Fault(row, c, "item " + std::to_string(item + 1) + "'s label must read \"" +
                                 labels[item] + "\": expected " + Hex(want) + ", found " +
                                 Hex(cell.character),
                     "write the label as the manifest has it, centred in the box (or change the manifest's label)");
      else if (want != kBlank ? cell.attribute != kCyanOnBlack : (cell.attribute & 0x70) != 0)
        report.Fault(row, c, "item label in " + Hex(cell.attribute) + ", must be cyan on black (03h)",
                     "colour the label ESC[0;36m");
    }
  }
  // Nothing outside the box's cells.
  for (int row = 0; row < p.rows; ++row)
    for (int c = 0; c < kColumns; ++c)
      if (!inBox(row, c) && p.At(row, c).character != kBlank)
        report.Fault(row, c, "outside the box's cells, found " + Hex(p.At(row, c).character),
                     "clear it: the box is " + std::to_string(w) + " columns wide plus its shadow");
}

}  // namespace issuec
