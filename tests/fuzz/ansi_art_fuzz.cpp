// The ANSI art reader on arbitrary bytes: the first byte picks the
// picture's height, the rest is the file. A picture it accepts holds only
// bytes the file had, printable and without blink, and knows where every
// cell came from.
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

  issuec::AnsiPicture picture;
  try {
    picture = issuec::ParseAnsiArt(file, rows);
  } catch (const issuec::SourceError& e) {
    Check(e.line() >= 1 && e.line() <= lines);
    return 0;
  }

  const std::size_t cellCount = static_cast<std::size_t>(rows) * 80;
  Check(picture.rows == rows);
  Check(picture.cells.size() == cellCount && picture.sourceLine.size() == cellCount);
  Check(picture.rowLine.size() == static_cast<std::size_t>(rows));
  Check(picture.writtenRows >= 0 && picture.writtenRows <= rows);

  int lastWrittenRow = -1;
  for (int row = 0; row < rows; ++row) {
    Check(picture.rowLine[row] >= 0 && picture.rowLine[row] <= lines);
    for (int column = 0; column < 80; ++column) {
      const console::Cell& cell = picture.At(row, column);
      const int line = picture.sourceLine[row * 80 + column];
      Check(line >= 0 && line <= lines);
      if (line == 0) {
        Check(cell == console::Cell{});
      } else {
        Check(cell.character >= 0x20 && cell.character != 0x1A && cell.character != 0x1B);
        Check(present[cell.character]);
        Check((cell.attribute & 0x80) == 0);  // blink is refused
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
