/*
 * Turns the issue's CP437 characters into UTF-8 text with colour runs, for a line of an entry or
 * for a fixed-width field. Both readers append cell by cell and then trim; Append keeps the runs
 * few by merging, and TrimEnd shortens text and runs together.
 */
#include "reader/entry_text.h"

#include "console/cp437.h"

namespace reader {
namespace {

// 00h shows as a blank too.
constexpr bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0x00; }

constexpr int Background(console::Attribute attribute) { return (attribute >> 4) & 0x0F; }

}  // namespace

// A blank shows only its background, so it joins the run before it when the backgrounds match,
// whatever its text colour. A run of blanks alone takes the colour of the first visible cell after
// it: a blank in 07h and then "A" in 0Fh make one run in 0Fh.
void CellText::Append(std::uint8_t character, console::Attribute attribute) {
  // Cells beyond the capacity are dropped without notice.
  if (cells_ == kCapacity) return;
  ++cells_;
  const bool blank = IsBlank(character);
  const auto begin = static_cast<std::uint16_t>(used_);
  used_ += console::Cp437ToUtf8(character, &bytes_[used_]);
  // Runs are measured in UTF-8 bytes, not cells: a box-drawing character adds 3.
  const auto length = static_cast<std::uint16_t>(used_ - begin);
  if (runCount_ > 0) {
    ColourRun& last = runs_[runCount_ - 1];
    const bool sameBackground = Background(last.attribute) == Background(attribute);
    if (last.attribute == attribute || (blank && sameBackground)) {
      last.length = static_cast<std::uint16_t>(last.length + length);
      lastRunBlank_ = lastRunBlank_ && blank;
      return;
    }
    if (lastRunBlank_ && sameBackground) {  // blanks so far: they take this cell's colour
      last.attribute = attribute;
      last.length = static_cast<std::uint16_t>(last.length + length);
      lastRunBlank_ = false;
      return;
    }
  }
  runs_[runCount_++] = {attribute, begin, length};
  lastRunBlank_ = blank;
}

void CellText::TrimEnd() {
  // A space is one byte, and no byte of a multi-byte UTF-8 character equals it, so each step
  // removes exactly one cell. Blanks go whatever their background colour.
  while (used_ > 0 && bytes_[used_ - 1] == ' ') {
    --used_;
    --cells_;
    ColourRun& last = runs_[runCount_ - 1];
    // A run trimmed to nothing is dropped, so the one before it is shortened next.
    if (--last.length == 0) --runCount_;
  }
  lastRunBlank_ = false;
}

EntryLine ReadEntryLine(const IssueImage& image, int entryNumber, int n) {
  const layout::EntryRow& entry = layout::Entry(entryNumber);
  // The last line may be cut short of the full width.
  const int remaining = entry.textLength - n * kLineWidth;
  // With 80-cell lines, a text of 200 cells gives 80, 80 and then 40.
  const int cells = remaining < kLineWidth ? remaining : kLineWidth;
  const std::uint8_t* bytes = image.TextLine(entryNumber, n);
  EntryLine line;
  for (int i = 0; i < cells; ++i) {
    // Cell text has two bytes for each cell, character then attribute; plain text has one, and
    // every cell gets the same attribute.
    if (entry.kind == TextKind::CellText) line.Append(bytes[2 * i], bytes[2 * i + 1]);
    else line.Append(bytes[i], kPlainTextAttribute);
  }
  line.TrimEnd();
  return line;
}

// Skips blanks on the left and trims those on the right; a field of blanks alone gives empty text.
CellText ReadField(const std::uint8_t* characters, int width) {
  int first = 0;
  while (first < width && IsBlank(characters[first])) ++first;
  CellText text;
  for (int i = first; i < width; ++i) text.Append(characters[i], kPlainTextAttribute);
  text.TrimEnd();
  return text;
}

}  // namespace reader
