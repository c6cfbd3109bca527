// An entry's text as Unicode for output beside the emulated screen (the
// command line's plain text, the web edition's pages): each line's code
// page 437 cells as UTF-8, trailing blanks dropped, with the runs of one
// attribute for the coloured entries. Fixed buffers only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/cell.h"
#include "issue_format/issue_image.h"
#include "issue_format/issue_layout.h"

namespace reader {

// What a plain text is shown in; its runs all carry it.
inline constexpr console::Attribute kPlainTextAttribute = 0x07;

// Bytes [begin, begin + length) of a line's UTF-8, all shown in `attribute`.
// A blank cell joins its neighbour's run when their backgrounds agree, as
// a blank shows no foreground.
struct ColourRun {
  console::Attribute attribute;
  std::uint16_t begin;
  std::uint16_t length;
};

// Up to a line of code page 437 cells as UTF-8 and their colour runs.
class CellText {
 public:
  static constexpr std::size_t kCapacity = kLineWidth;

  // Cells beyond the capacity are dropped.
  void Append(std::uint8_t character, console::Attribute attribute);
  // Drops the trailing blanks (cells that show as a space).
  void TrimEnd();
  std::string_view Utf8() const { return {bytes_.data(), used_}; }
  std::span<const ColourRun> Runs() const { return {runs_.data(), runCount_}; }
  std::string_view Text(const ColourRun& run) const { return Utf8().substr(run.begin, run.length); }

 private:
  std::array<char, kCapacity * 3> bytes_{};
  std::size_t used_ = 0;
  std::size_t cells_ = 0;
  std::array<ColourRun, kCapacity> runs_{};
  std::size_t runCount_ = 0;
  bool lastRunBlank_ = false;  // the last run holds only blanks so far
};

using EntryLine = CellText;

// Whether an entry's text carries colours (an ANSI source) or is plain.
constexpr bool HasColours(int entryNumber) { return layout::Entry(entryNumber).kind == TextKind::CellText; }

// Text line `n` (0-based, below layout::Entry(entryNumber).lines).
EntryLine ReadEntryLine(const IssueImage& image, int entryNumber, int n);

// Calls visit(const EntryLine&) for each line of the entry, in order.
template <typename Visit>
void ForEachEntryLine(const IssueImage& image, int entryNumber, Visit&& visit) {
  const int lines = layout::Entry(entryNumber).lines;
  for (int n = 0; n < lines; ++n) visit(ReadEntryLine(image, entryNumber, n));
}

// A fixed-width field of the image (a title, a credit, an item label) as
// UTF-8, blanks dropped at both ends.
CellText ReadField(const std::uint8_t* characters, int width);

}  // namespace reader
