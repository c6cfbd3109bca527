/*
 * Every change to a row's cells here also settles its hash and its known bits for keys and blank
 * cost, since a stale summary would make changed rows look equal. Row numbers go through slot_,
 * while cells, hashes, keys and bits are all indexed by slot. Code that writes through RowToWrite
 * has to follow with a hash and with new or forgotten keys; Rehash and TakeSummary do both.
 */
#include "screen_image.h"

namespace console::terminal {
namespace {

// A row of one cell, the cells filled so far copied on in doubling steps:
// a few block copies rather than a store for each part of each cell.
void FillRow(ShownCell* row, const ShownCell& cell) {
  row[0] = cell;
  // With 80 columns the copies are 1, 2, 4, 8, 16, 32 and a last 16 cells. The min stops at the
  // row's end, and source and target never overlap, as memcpy requires.
  for (int filled = 1; filled < kColumns; filled *= 2)
    std::memcpy(row + filled, row, static_cast<std::size_t>(std::min(filled, kColumns - filled)) * sizeof(ShownCell));
}

}  // namespace

std::uint64_t HashRow(const ShownCell* row) {
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) hash += HashPart(row[column], column);
  return hash;
}

// Must give what HashRow gives for a row filled with `cell`, as the two are compared with each
// other.
std::uint64_t HashLine(const ShownCell& cell) {
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) hash += HashPart(cell, column);
  return hash;
}

ScreenImage::ScreenImage(const ShownScreen& screen) {
  cells_ = screen;
  for (int row = 0; row < kRows; ++row) {
    slot_[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
    SetHash(row, HashRow(Row(row)));
  }
}

void ScreenImage::Fill(const ShownCell& cell) {
  const std::uint64_t hash = HashLine(cell);
  for (int row = 0; row < kRows; ++row) {
    // The slot comes first: RowToWrite and SetHash both look it up.
    slot_[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
    FillRow(RowToWrite(row), cell);
    SetHash(row, hash);
  }
  keysKnown_ = blankKnown_ = 0;
}

void ScreenImage::Rehash(int row, bool withKeys) {
  const ShownCell* cells = Row(row);
  if (!withKeys) {
    SetHash(row, HashRow(cells));
    Forget(row);
    return;
  }
  std::uint32_t* keys = KeysToWrite(row);
  std::uint64_t hash = 0;
  for (int column = 0; column < kColumns; ++column) {
    const std::uint64_t part = HashPart(cells[column], column);
    hash += part;
    keys[column] = KeyOfPart(part, cells[column].glyph);
  }
  SetHash(row, hash);
}

std::uint32_t* ScreenImage::KeysToWrite(int row) {
  // Marked known before the keys are there, so the caller must write all kColumns of them.
  keysKnown_ |= Bit(Slot(row));
  blankKnown_ &= ~Bit(Slot(row));
  return keys_.data() + Slot(row) * kColumns;
}

const std::uint32_t* ScreenImage::Keys(int row) const {
  std::uint32_t* keys = keys_.data() + Slot(row) * kColumns;
  if (!Known(keysKnown_, row)) {
    const ShownCell* cells = Row(row);
    for (int column = 0; column < kColumns; ++column) keys[column] = CellKey(cells[column], column);
    keysKnown_ |= Bit(Slot(row));
  }
  return keys;
}

void ScreenImage::CopyRow(int to, const ScreenImage& from, int fromRow) {
  std::memcpy(RowToWrite(to), from.Row(fromRow), kColumns * sizeof(ShownCell));
  TakeSummary(to, from, fromRow);
}

void ScreenImage::TakeSummary(int to, const ScreenImage& from, int fromRow) {
  SetHash(to, from.Hash(fromRow));
  // Fetched before the bit of `to` is cleared below, which may be the same bit when `from` is this
  // image.
  const int blank = from.BlankCost(fromRow);
  if (from.Known(from.keysKnown_, fromRow)) {
    std::memcpy(keys_.data() + Slot(to) * kColumns, from.keys_.data() + from.Slot(fromRow) * kColumns,
                kColumns * sizeof(std::uint32_t));
    keysKnown_ |= Bit(Slot(to));
  } else {
    keysKnown_ &= ~Bit(Slot(to));
  }
  blankKnown_ &= ~Bit(Slot(to));
  if (blank >= 0) SetBlankCost(to, blank);
}

void ScreenImage::Scroll(const VerticalShift& shift, const ShownCell& incoming) {
  if (!shift) return;
  // Band 2 to 6 moved up by 2: slots 2 3 4 5 6 become 4 5 6 2 3, and rows 5 and 6, holding the
  // slots scrolled out, are filled below. Filling before the turn would overwrite rows that stay.
  TurnBand(slot_, shift);
  const std::uint64_t hash = HashLine(incoming);
  for (int row = shift.FirstNewLine(); row < shift.FirstNewLine() + shift.Count(); ++row) {
    FillRow(RowToWrite(row), incoming);
    SetHash(row, hash);
    Forget(row);
  }
}

}  // namespace console::terminal
