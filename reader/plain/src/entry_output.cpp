/*
 * Turns the fixed-width fields and text lines of an issue image into UTF-8 for listing, printing
 * and the line-by-line reader. The small field functions give ReadField a start and a width, and
 * the list and heading writers build their lines from the results. Entry numbers start at 1, which
 * leaves 0 free to mean "not found". Nothing here flushes the output or looks at its failure; that
 * is the caller's part.
 */
#include "reader_plain/entry_output.h"

#include <algorithm>

#include "terminal/colour.h"

namespace reader::plain {
namespace {

namespace terminal = console::terminal;

constexpr std::string_view kResetColours = "\x1b[0m";
constexpr std::uint8_t kRule = 0xC4;

// Characters of UTF-8 text: its bytes that begin one.
std::size_t Characters(std::string_view utf8) {
  // Bytes of the form 10xxxxxx continue a character and are not counted: kDash is 5 bytes but 3
  // characters.
  std::size_t characters = 0;
  for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

// Pads `text` with blanks to `width` characters, and two more: no field
// holds two blanks in a row, so two part the columns for a script too.
void WriteColumn(TextOutput& out, std::string_view text, std::size_t width) {
  out << text;
  // Counted in characters, not bytes, so that non-ASCII text lines up: 4 characters in a width of
  // 10 get 8 blanks.
  for (std::size_t n = Characters(text); n < width + 2; ++n) out << " ";
}

// The widest of a column, in characters: `characters(image, n)` for each entry.
template <typename Field>
std::size_t ColumnWidth(const IssueImage& image, Field characters) {
  std::size_t widest = 0;
  for (int n = 1; n <= kEntryCount; ++n) widest = std::max(widest, characters(image, n));
  return widest;
}

void WriteColouredLine(const EntryLine& line, TextOutput& out) {
  if (line.Runs().empty()) return;
  for (const ColourRun& run : line.Runs()) {
    terminal::PenChange pen;
    // Both colours are set for every run, so no run depends on the pen the one before it left.
    pen.setForeground = pen.setBackground = true;
    // Attribute 0x1E gives foreground 14 on background 1. The top bit is masked off, so 0x9E gives
    // the same pair.
    pen.foreground = run.attribute & 0x0F;
    pen.background = (run.attribute >> 4) & 0x07;
    char sgr[terminal::kMaxPenChangeSize];
    out << std::string_view(sgr, terminal::FormatPenChange(terminal::ColourMode::Ansi16, pen, sgr));
    out << line.Text(run);
  }
  // Reset before the caller's line end, so that a background colour does not run on into the next
  // line.
  out << kResetColours;
}

}  // namespace

int FindEntry(const IssueImage& image, std::string_view name) {
  for (int n = 1; n <= kEntryCount; ++n)
    if (image.Name(n) == name) return n;
  return 0;
}

void WriteEntryNames(const IssueImage& image, TextOutput& out) {
  for (int n = 1; n <= kEntryCount; ++n) out << (n > 1 ? ", " : "") << image.Name(n);
}

CellText MenuName(const IssueImage& image, MenuId menu) {
  return ReadField(image.BarLabel(menu), static_cast<int>(layout::Menu(menu).barLabel.size()));
}

CellText ItemLabel(const IssueImage& image, int entryNumber) {
  // The label's width belongs to the entry's menu, so it is looked up through the menu's row.
  return ReadField(image.Label(entryNumber), layout::Menu(layout::Entry(entryNumber).menu).labelWidth);
}

CellText Title(const IssueImage& image, int entryNumber) { return ReadField(image.Title(entryNumber), kTitleWidth); }

CellText CreditName(const IssueImage& image, int entryNumber) {
  const std::uint8_t* credit = image.Credit(layout::Entry(entryNumber).credit);
  // Only leading blanks and rule bytes are skipped; later ones stay. The bound is tested first, so
  // a credit of nothing else ends with a length of 0, not a read past the field.
  int first = 0;
  while (first < kCreditWidth && (credit[first] == ' ' || credit[first] == kRule)) ++first;
  return ReadField(credit + first, kCreditWidth - first);
}

void ListEntries(const IssueImage& image, TextOutput& out) {
  // The widths need a full pass over the entries before the first line can go out.
  const std::size_t nameWidth =
      ColumnWidth(image, [](const IssueImage& i, int n) { return Characters(i.Name(n)); });
  const std::size_t menuWidth = ColumnWidth(
      image, [](const IssueImage& i, int n) { return Characters(MenuName(i, layout::Entry(n).menu).Utf8()); });
  const std::size_t titleWidth =
      ColumnWidth(image, [](const IssueImage& i, int n) { return Characters(Title(i, n).Utf8()); });
  for (int n = 1; n <= kEntryCount; ++n) {
    WriteColumn(out, image.Name(n), nameWidth);
    WriteColumn(out, MenuName(image, layout::Entry(n).menu).Utf8(), menuWidth);
    WriteColumn(out, Title(image, n).Utf8(), titleWidth);
    // The last column is not padded, so the padding leaves no blanks at the line's end.
    out << CreditName(image, n).Utf8() << "\n";
  }
}

void WriteHeading(const IssueImage& image, int entryNumber, TextOutput& out) {
  out << Title(image, entryNumber).Utf8() << kDash << CreditName(image, entryNumber).Utf8() << "\n\n";
}

void PrintEntry(const IssueImage& image, int entryNumber, TextOutput& out, bool colours) {
  WriteHeading(image, entryNumber, out);
  const bool coloured = colours && HasColours(entryNumber);
  ForEachEntryLine(image, entryNumber, [&](const EntryLine& line) {
    if (coloured) WriteColouredLine(line, out);
    else out << line.Utf8();
    out << "\n";
  });
}

}  // namespace reader::plain
