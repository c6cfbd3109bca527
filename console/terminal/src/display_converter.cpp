#include "display_converter.h"

#include <algorithm>
#include <cstring>

namespace console::terminal {
namespace {

// A changed row of memory with at most this many cells changed has only
// those converted (more, and converting the row whole costs less).
constexpr int kMendedCellsMost = 16;

// A row of display memory (160 bytes) hashed eight bytes at a time, each
// word mixed with its place on its own.
std::uint64_t HashCells(const Cell* cells) {
  static_assert(sizeof(Cell) == 2 && kColumns * sizeof(Cell) % 8 == 0);
  const auto* bytes = reinterpret_cast<const unsigned char*>(cells);
  std::uint64_t hash = 0;
  for (std::size_t at = 0; at < kColumns * sizeof(Cell); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    word = (word ^ at) * 0x9E3779B97F4A7C15ull;
    hash += word ^ (word >> 29);
  }
  return hash;
}

}  // namespace

bool DisplayConverter::TakeColours(const Display& display) {
  // The text colours through the DAC, fitted to the mode only when the
  // DAC's text entries moved: a frame usually changes cells, not colours.
  std::array<DacColour, 16> textDac;
  for (int n = 0; n < 16; ++n) textDac[n] = display.dac[kTextColourDacIndex[n]];
  bool everyRow = !haveLast_ || display.blinkEnabled != lastBlinkEnabled_;
  if (everyRow || textDac != lastTextDac_) {
    ColourCodes codes = TextColourCodes(display.dac, CellMode());
    if (paletteMode_) {
      // The cells keep naming the same entries; the entries change.
      for (int n = 0; n < 16; ++n) {
        codes[n] = static_cast<std::uint32_t>(n);
        palette_[n] = DacRgb(display.dac, n);
      }
    }
    everyRow = everyRow || codes != codes_;
    codes_ = codes;
    lastTextDac_ = textDac;
  }
  lastBlinkEnabled_ = display.blinkEnabled;
  haveLast_ = true;
  return everyRow;
}

bool DisplayConverter::FindSources(const Display& display, bool everyRow, RowSources& source,
                                   std::array<std::uint64_t, kRows>& memoryHash, bool& anyMoved) const {
  bool anyChanged = false;
  anyMoved = false;
  int lastDistance = 0;  // the last moved row's, tried first: equal rows (blank lines) are alike
  for (int row = 0; row < kRows; ++row) {
    const Cell* cells = display.cells.data() + row * kColumns;
    source[row] = kUnchanged;
    memoryHash[row] = lastMemoryHash_[row];
    if (!everyRow && haveMemoryHash_ &&
        std::memcmp(cells, lastCells_.data() + row * kColumns, kColumns * sizeof(Cell)) == 0)
      continue;
    memoryHash[row] = HashCells(cells);
    anyChanged = true;
    source[row] = kNew;
    if (everyRow || !haveMemoryHash_) continue;
    auto same = [&](int from) {
      return from >= 0 && from < kRows && from != row && lastMemoryHash_[from] == memoryHash[row] &&
             std::memcmp(cells, lastCells_.data() + from * kColumns, kColumns * sizeof(Cell)) == 0;
    };
    if (lastDistance != 0 && same(row + lastDistance)) {
      source[row] = row + lastDistance;
      continue;
    }
    for (int from = 0; from < kRows; ++from)
      if (same(from)) {
        source[row] = from;
        lastDistance = from - row;
        anyMoved = true;
        break;
      }
  }
  return anyChanged;
}

void DisplayConverter::MoveRows(const RowSources& source, ScreenImage& wanted) {
  // When every row whose source is itself overwritten by a move reads from
  // the same side (a window scrolled), each is copied in place in the order
  // that reads that source first; otherwise through moved_.
  bool up = true, down = true;
  for (int row = 0; row < kRows; ++row) {
    if (source[row] < 0 || source[source[row]] < 0) continue;
    up = up && source[row] > row;
    down = down && source[row] < row;
  }
  if (up || down) {
    for (int step = 0; step < kRows; ++step) {
      const int row = up ? step : kRows - 1 - step;
      if (source[row] >= 0) wanted.CopyRow(row, wanted, source[row]);
    }
    return;
  }
  for (int row = 0; row < kRows; ++row)
    if (source[row] >= 0) moved_.CopyRow(row, wanted, source[row]);
  for (int row = 0; row < kRows; ++row)
    if (source[row] >= 0) wanted.CopyRow(row, moved_, row);
}

std::uint32_t DisplayConverter::Convert(const Display& display, ScreenImage& wanted, bool withKeys) {
  const bool everyRow = TakeColours(display);
  // Which rows of memory changed, and for each whether it is a row of the
  // last frame moved (a window scrolled): that one is copied, not converted.
  RowSources source;
  std::array<std::uint64_t, kRows> memoryHash;
  bool anyMoved = false;
  if (!FindSources(display, everyRow, source, memoryHash, anyMoved)) return 0;
  if (anyMoved) MoveRows(source, wanted);
  std::uint32_t written = 0;
  for (int row = 0; row < kRows; ++row) {
    if (source[row] == kUnchanged) continue;
    written |= 1u << row;
    // New content: a few cells mended, or the row converted whole.
    if (source[row] == kNew && (everyRow || !haveMemoryHash_ || !MendRow(display, row, wanted))) {
      ShowRow(display, codes_, row, wanted.RowToWrite(row));
      // The band search's keys come with the hash, but for a frame drawn
      // afresh, which looks for no band, and one whose colours changed
      // (a fade: every row again, rarely moved).
      wanted.Rehash(row, withKeys && !everyRow);
    }
    std::memcpy(lastCells_.data() + row * kColumns, display.cells.data() + row * kColumns, kColumns * sizeof(Cell));
  }
  lastMemoryHash_ = memoryHash;
  haveMemoryHash_ = true;
  return written;
}

bool DisplayConverter::MendRow(const Display& display, int row, ScreenImage& wanted) {
  // The row as the last frame showed it is in `wanted` (the colours are
  // the same): when only a few cells changed, only those are converted and
  // the row's hash mended.
  const Cell* cells = display.cells.data() + row * kColumns;
  const Cell* last = lastCells_.data() + row * kColumns;
  // Counted four cells (eight bytes) at a time, given up once too many.
  static_assert(sizeof(Cell) == 2 && kColumns % 4 == 0);
  int changed = 0;
  for (int column = 0; column < kColumns; column += 4) {
    std::uint64_t now, before;
    std::memcpy(&now, cells + column, 8);
    std::memcpy(&before, last + column, 8);
    const std::uint64_t differ = now ^ before;
    if (differ == 0) continue;
    for (int cell = 0; cell < 4; ++cell) changed += (differ >> (16 * cell) & 0xFFFF) != 0;
    if (changed > kMendedCellsMost) return false;
  }
  ShownCell* shownRow = wanted.RowToWrite(row);
  std::uint64_t hash = wanted.Hash(row);
  std::uint32_t* keys = wanted.KeysIfKnown(row);
  for (int column = 0; column < kColumns; ++column) {
    if (cells[column].character == last[column].character && cells[column].attribute == last[column].attribute) continue;
    const ShownCell shown = ShowCell(cells[column], codes_, display.blinkEnabled);
    const std::uint64_t part = HashPart(shown, column);
    hash += part - HashPart(shownRow[column], column);
    shownRow[column] = shown;
    if (keys != nullptr) keys[column] = KeyOfPart(part, shown.glyph);
  }
  wanted.SetHash(row, hash);
  if (keys != nullptr) {
    wanted.KeysToWrite(row);  // its blank cost is no longer known
  } else {
    wanted.ForgetKeys(row);
  }
  return true;
}

}  // namespace console::terminal
