// Reads an ANSI art file into an 80-column grid of cells, the way ansilove
// and the ANSI editors of the art scene read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/cell.h"
#include "tools/issuec/source_error.h"

namespace issuec {

// Where in the file a byte stands: its line and its column in that line,
// both counting from 1.
struct FilePlace {
  int line = 1;
  int column = 1;
};

// What a SAUCE record at the file's end says about the picture.
struct SauceInfo {
  int dataType = 0;  // 1: character art
  int fileType = 0;  // with character art, 1: ANSi
  int width = 0;     // TInfo1: columns, 0 when not given
  int rows = 0;      // TInfo2
  bool iceColours = false;  // TFlags bit 0: blink means a bright background
  int comments = 0;         // lines in the COMNT block before the record
};

struct AnsiPicture {
  int rows = 0;
  int writtenRows = 0;               // rows up to the last one with a written cell, as ansilove sizes it
  std::vector<console::Cell> cells;  // rows * 80; unwritten cells are blanks in 07h
  std::vector<FilePlace> sourcePlace;  // per cell: where it was written (line 0: unwritten)
  std::vector<FilePlace> rowPlace;     // per row: where the cursor first reached it (line 0: never)
  std::optional<SauceInfo> sauce;

  const console::Cell& At(int row, int column) const { return cells[row * 80 + column]; }
  // Where the cell was written; for an unwritten one where its row was
  // reached, else where the nearest written cell before it was.
  FilePlace PlaceOf(int row, int column) const;
  int LineOf(int row, int column) const { return PlaceOf(row, column).line; }
};

// The SAUCE record at the end of `bytes`, if there is one.
std::optional<SauceInfo> ReadSauce(std::span<const std::uint8_t> bytes);

// The bytes without a trailing SAUCE record (and its COMNT block).
std::span<const std::uint8_t> WithoutSauce(std::span<const std::uint8_t> bytes);

// A picture and every fault found on the way. The reader goes on after a
// fault, so that one run names them all.
struct AnsiRead {
  AnsiPicture picture;
  std::vector<SourceError> faults;
};

// Reads `bytes` as a picture of `rows` rows. Faults are what the reader
// cannot show as ansilove would: blink or bright backgrounds, control
// characters, unknown sequences, cells below the last row, a SAUCE record
// that says the picture is not 80-column ANSI art.
AnsiRead ReadAnsiArt(std::span<const std::uint8_t> bytes, int rows);

// The same, throwing the first fault as a SourceError.
AnsiPicture ParseAnsiArt(std::span<const std::uint8_t> bytes, int rows);

}  // namespace issuec
