#include "terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "terminal/decimal.h"

namespace console::terminal {
namespace {

constexpr std::uint8_t kBlank = kBlankGlyph;

// Bands of rows scrolled in one frame at the most.
constexpr int kMostBands = 4;

// A changed row of memory with at most this many cells changed has only
// those converted (more, and converting the row whole costs less).
constexpr int kMendedCellsMost = 16;

// "ESC [ n <final>": the length of a sequence with one number.
int SequenceCost(int number) { return 3 + DecimalDigits(static_cast<unsigned>(number)); }

// "ESC [ n b" as AppendSequence writes it: the n left out when it is 1.
int RepeatCost(int count) { return count == 1 ? 3 : SequenceCost(count); }

// PC cursors in the lower part of the cell (such as lines 6-7) are an
// underline, taller ones a block; both blink as the PC's hardware cursor.
int CursorStyle(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  return start >= 5 && start <= end ? 3 : 1;
}

// What a sequence or a glyph costs an emulator beyond its bytes (a
// dispatch, a cell), in bytes: measured in libvterm and xterm.js, a motion
// made of fewer of them is cheaper even at a few more bytes (one CUP
// rather than a vertical and a horizontal move; a move rather than three
// glyphs written again).
constexpr int kItemCost = 4;

// A glyph as the ANSI-BBS mode sends it: one code page 437 byte, those
// that a BBS terminal may act on as controls (below 20h, 7Fh) as a
// printable look-alike. Blank glyphs never come here.
constexpr std::uint8_t kBbsLookAlike[32] = {
    ' ',  'o',  'o', 'v', '*', '*',  '*', 0xF9, 0xDB, 'o', 0xDB, 'o', '+', 'd', 'd', '*',
    '>',  '<',  '|', '!', 'P', 'S', 0xDC, '|',  '^',  'v', '>',  '<', 'L', '-', '^', 'v'};
constexpr std::uint8_t BbsGlyph(std::uint8_t glyph) {
  if (glyph < 0x20) return kBbsLookAlike[glyph];
  return glyph == 0x7F ? '^' : glyph;
}

// One way of writing a cursor motion, built so that its cost is worked out
// from what would be sent: its bytes, and kItemCost for each sequence and
// each glyph in it.
class Motion {
 public:
  // Literal text: a control or a short sequence.
  void Add(std::string_view text) {
    for (char c : text) {
      text_[length_++] = c;
      sequences_ += c == '\x1b';
    }
  }
  void Number(int value) { length_ += WriteDecimal(static_cast<unsigned>(value), text_ + length_); }
  // ESC [ n final, the n left out when it is 1.
  void Sequence(int count, char final) {
    text_[length_++] = '\x1b';
    text_[length_++] = '[';
    ++sequences_;
    if (count != 1) Number(count);
    text_[length_++] = final;
  }
  // `raw`: the ANSI-BBS mode's code page 437 byte, not UTF-8.
  void Glyph(std::uint8_t glyph, bool raw) {
    if (raw) {
      text_[length_++] = static_cast<char>(BbsGlyph(glyph));
    } else {
      length_ += Cp437ToUtf8(glyph, text_ + length_);
    }
    ++glyphs_;
  }
  std::string_view text() const { return {text_, length_}; }
  int Cost() const { return static_cast<int>(length_) + kItemCost * (sequences_ + glyphs_); }
  bool CheaperThan(const Motion& other) const { return Cost() < other.Cost(); }

 private:
  // The longest way is a carriage return and 12 glyphs written again (37
  // bytes); the room left for a number is WriteDecimal's.
  char text_[64];
  std::size_t length_ = 0;
  int sequences_ = 0, glyphs_ = 0;
};

// Points `best` at `candidate` when that is cheaper (or `best` is null).
void Keep(const Motion*& best, const Motion& candidate) {
  if (best == nullptr || candidate.CheaperThan(*best)) best = &candidate;
}

bool RowsEqual(const ShownCell* a, const ShownCell* b) { return SameCells(a, b, kColumns); }

// A row of one cell, the cells filled so far copied on in doubling steps:
// a few block copies rather than a store for each part of each cell.
void FillRow(ShownCell* row, const ShownCell& cell) {
  row[0] = cell;
  for (int filled = 1; filled < kColumns; filled *= 2)
    std::memcpy(row + filled, row, static_cast<std::size_t>(std::min(filled, kColumns - filled)) * sizeof(ShownCell));
}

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

Renderer::Renderer(ByteSink& sink, ColourMode mode) : sink_(sink), mode_(mode) { Invalidate(); }

void Renderer::SetAnsiBbs(bool on) {
  if (on == ansiBbs_) return;
  ansiBbs_ = on;
  if (on) {
    mode_ = ColourMode::Ansi16;
    repeat_ = Repeat::None;
    paletteMode_ = false;
  }
  haveLast_ = false;
  Invalidate();
}

void Renderer::SetPaletteMode(bool on) {
  if (on == paletteMode_ || (on && ansiBbs_)) return;
  paletteMode_ = on;
  haveLast_ = false;  // every row is converted again
  paletteKnown_ = false;
  Invalidate();
}

std::size_t Renderer::FormatPaletteSet(int ansi, Rgb colour, char* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t count = 0;
  auto add = [&](char c) { out[count++] = c; };
  auto hex = [&](std::uint8_t value) {
    add(kHex[value >> 4]);
    add(kHex[value & 0x0F]);
  };
  for (char c : std::string_view("\x1b]4;")) add(c);
  count += WriteDecimal(static_cast<unsigned>(ansi), out + count);
  for (char c : std::string_view(";rgb:")) add(c);
  hex(colour.red);
  add('/');
  hex(colour.green);
  add('/');
  hex(colour.blue);
  add('\x1b');
  add('\\');
  return count;
}

void Renderer::SetChangedPaletteEntries() {
  for (int pc = 0; pc < 16; ++pc) {
    if (paletteKnown_ && wantedPalette_[pc] == sentPalette_[pc]) continue;
    char set[kPaletteSetSize];
    Append(std::string_view(set, FormatPaletteSet(PcToAnsi(pc), wantedPalette_[pc], set)));
    sentPalette_[pc] = wantedPalette_[pc];
  }
  paletteKnown_ = true;
}

void Renderer::Invalidate() {
  fullRedraw_ = true;
  paletteKnown_ = false;
  sent_.fill(Shown{kUnknown, kUnknown, 0, false});
  HashRows(sent_, sentHash_);
  for (int row = 0; row < kRows; ++row) sentRow_[row] = static_cast<std::uint8_t>(row);
  sentKeys_.ForgetAll();
  pen_ = Pen{};
  cursorVisible_ = cursorStyle_ = -1;
  dirty_.fill(true);
  anyDirty_ = true;
}

void Renderer::Frame(const Display& display) {
  TakeDisplay(display);
  size_ = 0;
  rowStartCount_ = 0;
  if (!ansiBbs_) Append("\x1b[?2026h");
  const std::size_t bodyStart = size_;
  const bool redraw = fullRedraw_;
  if (fullRedraw_) {
    // Reset the pen and clear what lies outside the 80x25 screen too.
    Append("\x1b[0m\x1b[H\x1b[2J");
    if (ansiBbs_) Append("\x1b[?7l");
    pen_ = Pen{};
    pen_.row = pen_.column = 0;
    if (ansiBbs_) {  // SGR 0 there is light grey on black
      pen_.foreground = 7;
      pen_.background = 0;
    }
    fullRedraw_ = false;
  }
  if (paletteMode_) SetChangedPaletteEntries();
  // Rows the terminal lacks count as sent, so they are never drawn.
  for (int row = shownRows_; row < kRows; ++row) {
    std::copy_n(wanted_.begin() + row * kColumns, kColumns, SentRow(row));
    sentKeys_.Copy(row, wantedKeys_, row);
    sentHash_[row] = wantedHash_[row];
    dirty_[row] = false;
  }
  if (anyDirty_) {
    if (!redraw && shownRows_ == kRows && !ansiBbs_) ScrollMovedBands();
    DrawChangedRows();
  }
  PlaceCursor(display);
  if (size_ == bodyStart) return;
  if (!ansiBbs_) Append("\x1b[?2026l");
  sink_.Write(buffer_.data(), size_);
}

void Renderer::CutLastFrame(std::size_t offset) {
  bool cut = false;
  for (int n = 0; n < rowStartCount_; ++n) {
    const RowStart& start = rowStarts_[static_cast<std::size_t>(n)];
    if (start.offset < offset) continue;
    cut = true;
    FillRow(SentRow(start.row), Shown{kUnknown, kUnknown, 0, false});
    sentHash_[start.row] = HashRow(SentRow(start.row));
    sentKeys_.Forget(start.row);
    dirty_[start.row] = true;
    anyDirty_ = true;
  }
  rowStartCount_ = 0;
  if (!cut) return;
  pen_ = Pen{};
  cursorVisible_ = -1;
}

bool Renderer::TakeDisplay(const Display& display) {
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
        wantedPalette_[n] = DacRgb(display.dac, n);
      }
    }
    everyRow = everyRow || codes != codes_;
    codes_ = codes;
    lastTextDac_ = textDac;
  }
  lastBlinkEnabled_ = display.blinkEnabled;
  haveLast_ = true;

  // Which rows of memory changed, and for each whether it is a row of the
  // last frame moved (a window scrolled): that one is copied, not converted.
  std::array<std::uint64_t, kRows> memoryHash;
  std::array<int, kRows> source;  // -2 unchanged, -1 new, else the last frame's row
  bool anyChanged = false, anyMoved = false;
  int lastDistance = 0;  // the last moved row's, tried first: equal rows (blank lines) are alike
  for (int row = 0; row < kRows; ++row) {
    const Cell* cells = display.cells.data() + row * kColumns;
    source[row] = -2;
    memoryHash[row] = lastMemoryHash_[row];
    if (!everyRow && haveMemoryHash_ &&
        std::memcmp(cells, lastCells_.data() + row * kColumns, kColumns * sizeof(Cell)) == 0)
      continue;
    memoryHash[row] = HashCells(cells);
    anyChanged = true;
    source[row] = -1;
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
  if (!anyChanged) return false;
  // Moved rows take their content from the last frame's rows. When every
  // one whose source is itself overwritten by a move reads from the same
  // side (a window scrolled), each is copied in place in the order that
  // reads that source first; otherwise through moved_.
  bool up = true, down = true;
  for (int row = 0; row < kRows && anyMoved; ++row) {
    if (source[row] < 0 || source[source[row]] < 0) continue;
    up = up && source[row] > row;
    down = down && source[row] < row;
  }
  if (anyMoved && (up || down)) {
    for (int step = 0; step < kRows; ++step) {
      const int row = up ? step : kRows - 1 - step;
      if (source[row] < 0) continue;
      std::copy_n(wanted_.begin() + source[row] * kColumns, kColumns, wanted_.begin() + row * kColumns);
      wantedKeys_.Copy(row, wantedKeys_, source[row]);
      wantedHash_[row] = wantedHash_[source[row]];
    }
  } else if (anyMoved) {
    std::array<std::uint64_t, kRows> movedHash{};
    for (int row = 0; row < kRows; ++row)
      if (source[row] >= 0) {
        std::copy_n(wanted_.begin() + source[row] * kColumns, kColumns, moved_.begin() + row * kColumns);
        movedKeys_.Copy(row, wantedKeys_, source[row]);
        movedHash[row] = wantedHash_[source[row]];
      }
    for (int row = 0; row < kRows; ++row)
      if (source[row] >= 0) {
        std::copy_n(moved_.begin() + row * kColumns, kColumns, wanted_.begin() + row * kColumns);
        wantedKeys_.Copy(row, movedKeys_, row);
        wantedHash_[row] = movedHash[row];
      }
  }
  bool changed = false;
  for (int row = 0; row < kRows; ++row) {
    if (source[row] == -2) continue;
    // New content: a few cells mended, or the row converted whole.
    if (source[row] == -1 && (everyRow || !haveMemoryHash_ || !MendRow(display, row))) {
      ShowCells(display, codes_, row * kColumns, (row + 1) * kColumns, wanted_);
      // The band search's keys come with the hash, but for a frame drawn
      // afresh, which looks for no band, and one whose colours changed
      // (a fade: every row again, rarely moved).
      if (fullRedraw_ || everyRow) {
        wantedHash_[row] = HashRow(wanted_.data() + row * kColumns);
        wantedKeys_.Forget(row);
      } else {
        wantedHash_[row] = HashRow(wanted_.data() + row * kColumns, wantedKeys_.Set(row));
      }
    }
    std::memcpy(lastCells_.data() + row * kColumns, display.cells.data() + row * kColumns, kColumns * sizeof(Cell));
    // Rows whose hashes differ differ; equal hashes are checked cell by cell.
    if (wantedHash_[row] != sentHash_[row] || !RowsEqual(wanted_.data() + row * kColumns, SentRow(row)))
      dirty_[row] = changed = true;
  }
  lastMemoryHash_ = memoryHash;
  haveMemoryHash_ = true;
  anyDirty_ = anyDirty_ || changed;
  return changed;
}

bool Renderer::MendRow(const Display& display, int row) {
  // The row as the last frame showed it is in wanted_ (the colours are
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
  Shown* wanted = wanted_.data() + row * kColumns;
  std::uint64_t hash = wantedHash_[row];
  std::uint32_t* keys = wantedKeys_.IfKnown(row);
  for (int column = 0; column < kColumns; ++column) {
    if (cells[column].character == last[column].character && cells[column].attribute == last[column].attribute) continue;
    const Shown shown = ShowCell(cells[column], codes_, display.blinkEnabled);
    const std::uint64_t part = HashPart(shown, column);
    hash += part - HashPart(wanted[column], column);
    wanted[column] = shown;
    if (keys != nullptr) keys[column] = KeyOfPart(part, shown.glyph);
  }
  wantedHash_[row] = hash;
  if (keys != nullptr) {
    wantedKeys_.Set(row);  // its blank cost is no longer known
  } else {
    wantedKeys_.Forget(row);
  }
  return true;
}

void Renderer::ScrollMovedBands() {
  VerticalShift shifts[kMostBands];
  ShownRows sent;
  for (int row = 0; row < kRows; ++row) sent[row] = SentRow(row);
  const int found = FindVerticalShifts(sent, sentHash_, sentKeys_, wanted_, wantedHash_, wantedKeys_, widerTerminal_,
                                       shifts, kMostBands);
  for (int band = 0; band < found; ++band) Scroll(shifts[band]);
}

void Renderer::Scroll(const VerticalShift& shift) {
  // The lines that come in take the current background (xterm's BCE).
  if (widerTerminal_) {
    Append("\x1b[49m");
    pen_.background = kUnknown;
  } else {
    SetPen(BlankCell(shift.background));
  }
  Append("\x1b[");
  AppendNumber(shift.top + 1);
  Append(";");
  AppendNumber(shift.bottom + 1);
  Append("r");
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  AppendSequence(count, shift.lines > 0 ? 'S' : 'T');
  Append("\x1b[r");  // the whole screen again; this homes the cursor
  pen_.row = pen_.column = 0;
  // The band's rows turn by `count`: the rows scrolled out of it come back
  // as the lines scrolled in.
  auto top = sentRow_.begin() + shift.top, end = sentRow_.begin() + shift.bottom + 1;
  std::rotate(top, shift.lines > 0 ? top + count : end - count, end);
  ApplyVerticalShift(sentHash_, shift);
  sentKeys_.Apply(shift);
  const int first = shift.lines > 0 ? shift.bottom - count + 1 : shift.top;
  for (int row = first; row < first + count; ++row) {
    if (widerTerminal_) {
      FillRow(SentRow(row), Shown{kUnknown, kUnknown, 0, false});
      sentHash_[row] = HashRow(SentRow(row));
    } else {
      FillRow(SentRow(row), BlankCell(shift.background));
    }
  }
  for (int row = shift.top; row <= shift.bottom; ++row) dirty_[row] = true;
}

void Renderer::DrawChangedRows() {
  for (int row = 0; row < kRows; ++row) {
    if (!dirty_[row]) continue;
    dirty_[row] = false;
    // A row a scroll brought into place needs nothing (most of a band).
    if (sentHash_[row] == wantedHash_[row] &&
        RowsEqual(SentRow(row), wanted_.data() + row * kColumns))
      continue;
    rowStarts_[static_cast<std::size_t>(rowStartCount_++)] = {static_cast<std::uint32_t>(size_),
                                                              static_cast<std::uint8_t>(row)};
    DrawRowDiff(row, SentRow(row));
    sentHash_[row] = wantedHash_[row];
    sentKeys_.Copy(row, wantedKeys_, row);
  }
  anyDirty_ = false;
}

void Renderer::DrawRowDiff(int row, Shown* sent) {
  const Shown* wanted = wanted_.data() + row * kColumns;
  // Past a run that was looked at and found too short to erase or repeat,
  // its later cells are shorter still: not looked at again.
  int runLookedAtUntil = -1;
  for (int column = 0; column < kColumns; ++column) {
    if (SameCell(wanted[column], sent[column])) continue;
    const Shown& cell = wanted[column];
    const bool blank = cell.glyph == kBlank;
    const bool repeats = repeat_ == Repeat::Any || (repeat_ == Repeat::Ascii && cell.glyph < 0x80);
    const bool mayRun = column > runLookedAtUntil && column + 1 < kColumns &&
                        (blank ? wanted[column + 1].glyph == kBlank : repeats && wanted[column + 1] == cell);
    int lastChanged = column;
    if (mayRun) {
      // The run of this same cell from here, up to its last changed cell.
      int end = column + 1;
      for (; end < kColumns; ++end) {
        const bool same = blank ? wanted[end].glyph == kBlank && wanted[end].background == cell.background
                                : wanted[end] == cell;
        if (!same) break;
        if (!(wanted[end] == sent[end])) lastChanged = end;
      }
      runLookedAtUntil = end - 1;
      // A change right after the run: repeating over the run's unchanged
      // tail costs a digit at most, moving over it a sequence.
      if (!blank && end < kColumns && lastChanged < end - 1 && !SameCell(wanted[end], sent[end])) lastChanged = end - 1;
    }
    const int length = lastChanged - column + 1;
    // ANSI-BBS has no ECH, and EL is not safe there (ansilove, for one,
    // ignores it): blanks are written as spaces.
    if (blank && length > 1 && !ansiBbs_) {
      // A run of blanks in one background: erased in one go when that is
      // shorter than writing the spaces (and the move past them after).
      const int moveAfter = lastChanged == kColumns - 1 ? 0 : 4;
      if (SequenceCost(length) + moveAfter < length) {
        MoveTo(row, column, sent);
        SetPen(cell);
        AppendSequence(length, 'X');
        for (int i = column; i <= lastChanged; ++i) sent[i] = wanted[i];
        column = lastChanged;
        continue;
      }
    }
    // libvterm (0.1.4) misplaces the cursor after a repeat that ends one
    // short of the last column: such a run leaves its last cell to be
    // written on its own.
    int repeated = length;
    if (lastChanged == kColumns - 2) {
      --repeated;
      --lastChanged;
    }
    // REP also where it ties with the glyphs written out: a terminal that
    // repeats need not decode them again (libvterm's REP costs it under
    // half of writing each glyph; a box-drawing glyph, a quarter).
    const int glyphLength = GlyphBytes(cell.glyph);
    const bool repeat =
        repeats && repeated > 1 && glyphLength + RepeatCost(repeated - 1) <= repeated * glyphLength;
    MoveTo(row, column, sent);
    SetPen(cell);
    AppendGlyph(cell.glyph);
    int end = column + 1;
    if (repeat) {
      AppendSequence(repeated - 1, 'b');
      end = lastChanged + 1;
    }
    for (int i = column; i < end; ++i) sent[i] = wanted[i];
    if (end == kColumns) {
      // The cursor waits at the edge (or moved on, on a wider terminal).
      pen_.row = pen_.column = -1;
    } else {
      pen_.column = end;
    }
    column = end - 1;
  }
}

void Renderer::PlaceCursor(const Display& display) {
  const bool inside = display.cursorRow >= 0 && display.cursorRow < kRows &&
                      display.cursorColumn >= 0 && display.cursorColumn < kColumns;
  const int visible = inside && !CursorHidden(display.cursorShape) ? 1 : 0;
  if (visible) {
    MoveTo(display.cursorRow, display.cursorColumn, SentRow(display.cursorRow));
    const int style = CursorStyle(display.cursorShape);
    if (style != cursorStyle_ && !ansiBbs_) {
      Append("\x1b[");
      AppendNumber(style);
      Append(" q");
      cursorStyle_ = style;
    }
  }
  if (visible != cursorVisible_) {
    Append(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorVisible_ = visible;
  }
}

bool Renderer::Rewritable(int row, int from, int to, const Shown* sent) const {
  for (int column = from; column < to; ++column) {
    const Shown& want = wanted_[row * kColumns + column];
    if (!(want == sent[column]) || !PenFits(want)) return false;
  }
  return true;
}

void Renderer::MoveTo(int row, int column, const Shown* sent) {
  if (row == pen_.row && column == pen_.column) return;
  // A step or two ahead over cells that show what they should: writing
  // them again (at most 2 bytes) is shorter than any sequence (3 or more),
  // so no other way need be built.
  if (row == pen_.row && column > pen_.column && column - pen_.column <= 2 &&
      Rewritable(row, pen_.column, column, sent)) {
    int length = 0;
    for (int c = pen_.column; c < column; ++c) length += GlyphBytes(wanted_[row * kColumns + c].glyph);
    if (length < 3) {
      for (int c = pen_.column; c < column; ++c) AppendGlyph(wanted_[row * kColumns + c].glyph);
      pen_.column = column;
      return;
    }
  }
  Motion best;
  if (row == 0 && column == 0) {
    best.Add("\x1b[H");
  } else {
    best.Add("\x1b[");
    best.Number(row + 1);
    if (column > 0) {
      best.Add(";");
      best.Number(column + 1);
    }
    best.Add("H");
  }
  if (pen_.row >= 0 && pen_.column >= 0) {  // relative moves only from a known place
    // Each way is built in a place of its own and the cheapest pointed
    // at (null: no move needed), not copied. Up and down keep the column;
    // line feeds are left out, as a terminal may do much more work at each.
    const int dr = row - pen_.row;
    Motion step, reverse, absoluteRow;
    const Motion* vertical = nullptr;
    if (dr != 0) {
      step.Sequence(dr > 0 ? dr : -dr, dr > 0 ? 'B' : 'A');
      Keep(vertical, step);
      // ANSI-BBS knows neither RI nor VPA.
      if (dr == -1 && !ansiBbs_) {
        reverse.Add("\x1bM");  // the top margin is row 0, which row_ is not
        Keep(vertical, reverse);
      }
      if (!ansiBbs_) {
        absoluteRow.Sequence(row + 1, 'd');
        Keep(vertical, absoluteRow);
      }
    }
    const int dc = column - pen_.column;
    auto rewrite = [&](Motion& m, int from, int to) {
      for (int c = from; c < to; ++c) m.Glyph(wanted_[row * kColumns + c].glyph, ansiBbs_);
    };
    Motion absolute, home, relative, rewritten, backspaces, homeAndForward, homeAndRewritten;
    const Motion* horizontal = nullptr;
    // ANSI-BBS has no CHA, and a bare CR is no motion on a telnet link
    // (it waits for an LF or NUL there).
    const bool homeWorks = !ansiBbs_;
    if (dc != 0) {
      if (!ansiBbs_) {
        absolute.Sequence(column + 1, 'G');
        Keep(horizontal, absolute);
      }
      if (column == 0 && homeWorks) {
        home.Add("\r");
        Keep(horizontal, home);
      }
      if (dc > 0) {
        relative.Sequence(dc, 'C');
        Keep(horizontal, relative);
        if (dc <= 12 && Rewritable(row, pen_.column, column, sent)) {
          rewrite(rewritten, pen_.column, column);
          Keep(horizontal, rewritten);
        }
      } else {
        if (-dc <= 3) {
          for (int i = 0; i < -dc; ++i) backspaces.Add("\b");
          Keep(horizontal, backspaces);
        }
        relative.Sequence(-dc, 'D');
        Keep(horizontal, relative);
        if (column > 0 && homeWorks) {
          homeAndForward.Add("\r");
          homeAndForward.Sequence(column, 'C');
          Keep(horizontal, homeAndForward);
          if (column <= 12 && Rewritable(row, 0, column, sent)) {
            homeAndRewritten.Add("\r");
            rewrite(homeAndRewritten, 0, column);
            Keep(horizontal, homeAndRewritten);
          }
        }
      }
    }
    const int cost = (vertical != nullptr ? vertical->Cost() : 0) + (horizontal != nullptr ? horizontal->Cost() : 0);
    if (cost < best.Cost()) {
      if (vertical != nullptr) Append(vertical->text());
      if (horizontal != nullptr) Append(horizontal->text());
      pen_.row = row;
      pen_.column = column;
      return;
    }
  }
  Append(best.text());
  pen_.row = row;
  pen_.column = column;
}

bool Renderer::PenFits(const Shown& cell) const {
  if (cell.background != pen_.background) return false;
  return cell.glyph == kBlank || (cell.foreground == pen_.foreground && cell.blink == pen_.blink);
}

void Renderer::SetPen(const Shown& cell) {
  if (ansiBbs_) return SetAnsiBbsPen(cell);
  const bool blank = cell.glyph == kBlank;
  PenChange change;
  change.setBlink = !blank && cell.blink != pen_.blink;
  change.setForeground = !blank && cell.foreground != pen_.foreground;
  change.setBackground = cell.background != pen_.background;
  change.blink = cell.blink;
  change.foreground = cell.foreground;
  change.background = cell.background;
  char text[kMaxPenChangeSize];
  Append(std::string_view(text, FormatPenChange(CellMode(), change, text)));
  if (change.setBlink) pen_.blink = cell.blink;
  if (change.setForeground) pen_.foreground = cell.foreground;
  if (change.setBackground) pen_.background = cell.background;
}

void Renderer::SetAnsiBbsPen(const Shown& cell) {
  // Codes are PC colours 0-15. Bold and blink are only turned off by SGR
  // 0, which leaves light grey on black without them.
  const bool blank = cell.glyph == kBlank;
  const std::uint32_t background = cell.background & 7;
  const bool bold = blank ? pen_.bold : (cell.foreground & 8) != 0;
  const bool blink = blank ? pen_.blink : cell.blink;
  const std::uint32_t foreground = blank ? pen_.foreground : cell.foreground;
  const bool known = pen_.background != kUnknown;
  const bool reset = !known || (pen_.bold && !bold) || (pen_.blink && !blink);
  char text[32];
  std::size_t count = 0;
  auto add = [&](std::string_view part) {
    if (count > 0) text[count++] = ';';
    for (char c : part) text[count++] = c;
  };
  auto colour = [&](int base, std::uint32_t code) {
    const char digits[2] = {static_cast<char>('0' + base), static_cast<char>('0' + (PcToAnsi(static_cast<int>(code)) & 7))};
    add(std::string_view(digits, 2));
  };
  Pen after = pen_;
  if (reset) {
    add("0");
    after.foreground = 7;
    after.background = 0;
    after.bold = after.blink = false;
  }
  if (bold && !after.bold) add("1");
  if (blink && !after.blink) add("5");
  after.bold = bold;
  after.blink = blink;
  // A blank keeps whatever foreground the pen has, known or not.
  if (foreground != kUnknown && (foreground & 7) != (after.foreground & 7)) colour(3, foreground);
  if (foreground != kUnknown) after.foreground = foreground;
  if (background != (after.background & 7)) colour(4, background);
  after.background = background;
  if (count > 0) {
    Append("\x1b[");
    Append(std::string_view(text, count));
    Append("m");
  }
  // What is shown matches the cell's codes: a bright background is drawn
  // in its dark half, but counts as the cell's own.
  after.background = cell.background;
  pen_ = after;
}

void Renderer::Append(std::string_view text) {
  // kBufferSize bounds the worst frame, so this never cuts in practice.
  const std::size_t room = buffer_.size() - size_;
  const std::size_t count = text.size() < room ? text.size() : room;
  std::memcpy(buffer_.data() + size_, text.data(), count);
  size_ += count;
}

void Renderer::AppendNumber(int value) {
  char digits[kMaxDecimalDigits];
  Append(std::string_view(digits, WriteDecimal(static_cast<unsigned>(value), digits)));
}

void Renderer::AppendSequence(int number, char final) {
  Append("\x1b[");
  if (number != 1) AppendNumber(number);
  Append(std::string_view(&final, 1));
}

int Renderer::GlyphBytes(std::uint8_t glyph) const { return ansiBbs_ ? 1 : Cp437Utf8Length(glyph); }

void Renderer::AppendGlyph(std::uint8_t glyph) {
  if (ansiBbs_) {
    const char byte = static_cast<char>(BbsGlyph(glyph));
    Append(std::string_view(&byte, 1));
    return;
  }
  char utf8[4];
  const std::size_t length = Cp437ToUtf8(glyph, utf8);
  Append(std::string_view(utf8, length));
}

}  // namespace console::terminal
