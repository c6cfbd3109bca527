// Reads an ANSI art file into an 80-column grid of cells, the way ansilove
// and the ANSI editors of the art scene read it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/cell.h"

namespace issuec {

struct AnsiPicture {
  int rows = 0;
  int writtenRows = 0;               // rows up to the last one with a written cell, as ansilove sizes it
  std::vector<console::Cell> cells;  // rows * 80; unwritten cells are blanks in 07h
  std::vector<int> sourceLine;       // per cell: the file line that wrote it (0: unwritten)
  std::vector<int> rowLine;          // per row: the file line where the cursor first reached it

  const console::Cell& At(int row, int column) const { return cells[row * 80 + column]; }
  // The file line that wrote the cell; for an unwritten one the line that
  // reached its row, else that of the nearest written cell before it.
  int LineOf(int row, int column) const;
};

// The bytes without a trailing SAUCE record (and its COMNT block).
std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes);

// Parses `bytes` as a picture of `rows` rows. Throws SourceError (with the
// file's line number) on anything the reader cannot show as ansilove would:
// blink, control characters, unknown sequences, cells below the last row.
AnsiPicture ParseAnsiArt(std::span<const std::uint8_t> bytes, int rows);

}  // namespace issuec
