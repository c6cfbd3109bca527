// The ANSI art reader on arbitrary bytes: the first byte picks the
// picture's height, the rest is the file. Every fault names a place in the
// file, and the picture read past the faults holds only bytes the file had,
// printable and without blink, and knows where every cell came from.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/issuec/ansi_art.h"
#include "tools/issuec/source_error.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int rows = 1 + data[0] % 100;
  const std::span<const std::uint8_t> file(data + 1, size - 1);

  std::array<bool, 256> present{};
  int lines = 1;
  for (std::uint8_t byte : file) {
    present[byte] = true;
    lines += byte == '\n';
  }

  // Every fault is named at a place in the file, and the picture read
  // past them keeps the same rules as a faultless one.
  issuec::AnsiRead read = issuec::ReadAnsiArt(file, rows);
  for (const issuec::SourceError& e : read.faults) Check(e.line() >= 1 && e.line() <= lines && e.column() >= 1);
  const issuec::AnsiPicture& picture = read.picture;

  const std::size_t cellCount = static_cast<std::size_t>(rows) * 80;
  Check(picture.rows == rows);
  Check(picture.cells.size() == cellCount && picture.sourcePlace.size() == cellCount);
  Check(picture.rowPlace.size() == static_cast<std::size_t>(rows));
  Check(picture.writtenRows >= 0 && picture.writtenRows <= rows);

  int lastWrittenRow = -1;
  for (int row = 0; row < rows; ++row) {
    Check(picture.rowPlace[row].line >= 0 && picture.rowPlace[row].line <= lines);
    for (int column = 0; column < 80; ++column) {
      const console::Cell& cell = picture.At(row, column);
      const int line = picture.sourcePlace[row * 80 + column].line;
      Check(line >= 0 && line <= lines);
      if (line == 0) {
        Check(cell == console::Cell{});
      } else {
        Check(cell.character >= 0x20 && cell.character != 0x1A && cell.character != 0x1B);
        Check(present[cell.character]);
        Check((cell.attribute & 0x80) == 0);  // blink never reaches a cell
        lastWrittenRow = row;
      }
    }
    // LineOf may search back through the picture: one cell a row is enough.
    const int shownLine = picture.LineOf(row, 79);
    Check(shownLine >= 1 && shownLine <= lines);
  }
  Check(picture.writtenRows == lastWrittenRow + 1);
  return 0;
}
