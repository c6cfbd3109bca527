#include "sequence_encoder.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"
#include "terminal/decimal.h"

namespace console::terminal {
namespace {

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
  void Glyph(GlyphEncoding encoding, std::uint8_t glyph) {
    length_ += EncodeGlyph(encoding, glyph, text_ + length_);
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

// The absolute move (CUP), the row and column left out where they are 1.
void AbsoluteMove(int row, int column, Motion& out) {
  if (row == 0 && column == 0) {
    out.Add("\x1b[H");
    return;
  }
  out.Add("\x1b[");
  out.Number(row + 1);
  if (column > 0) {
    out.Add(";");
    out.Number(column + 1);
  }
  out.Add("H");
}

// Each way of a relative move is built in a place of its own and the
// cheapest pointed at (null: no move needed), not copied.
struct VerticalWays {
  Motion step, reverse, absoluteRow;
};
struct HorizontalWays {
  Motion absolute, home, relative, rewritten, backspaces, homeAndForward, homeAndRewritten;
};

// Up or down from row `from` to `row`, keeping the column; line feeds are
// left out, as a terminal may do much more work at each. ANSI-BBS knows
// neither RI nor VPA.
const Motion* CheapestVertical(int from, int row, Dialect dialect, VerticalWays& ways) {
  const int dr = row - from;
  const Motion* vertical = nullptr;
  if (dr == 0) return vertical;
  ways.step.Sequence(dr > 0 ? dr : -dr, dr > 0 ? 'B' : 'A');
  Keep(vertical, ways.step);
  if (dialect == Dialect::AnsiBbs) return vertical;
  if (dr == -1) {
    ways.reverse.Add("\x1bM");  // the top margin is row 0, which `from` is not
    Keep(vertical, ways.reverse);
  }
  ways.absoluteRow.Sequence(row + 1, 'd');
  Keep(vertical, ways.absoluteRow);
  return vertical;
}

// Along the row from column `from` to `column`: absolute, home, relative,
// backspaces, or glyphs written again over cells that show what they
// should (`rewritable(from, to)`). ANSI-BBS has no CHA, and its CR is no
// motion on a telnet link (it waits there for an LF or NUL).
template <typename Rewritable>
const Motion* CheapestHorizontal(int from, int column, const ShownCell* wanted, const EncoderOptions& options,
                                 const Rewritable& rewritable, HorizontalWays& ways) {
  const int dc = column - from;
  const Motion* horizontal = nullptr;
  if (dc == 0) return horizontal;
  auto rewrite = [&](Motion& m, int start, int end) {
    for (int c = start; c < end; ++c) m.Glyph(options.glyphs, wanted[c].glyph);
  };
  const bool xterm = options.dialect == Dialect::Xterm;
  if (xterm) {
    ways.absolute.Sequence(column + 1, 'G');
    Keep(horizontal, ways.absolute);
  }
  if (column == 0 && xterm) {
    ways.home.Add("\r");
    Keep(horizontal, ways.home);
  }
  if (dc > 0) {
    ways.relative.Sequence(dc, 'C');
    Keep(horizontal, ways.relative);
    if (dc <= 12 && rewritable(from, column)) {
      rewrite(ways.rewritten, from, column);
      Keep(horizontal, ways.rewritten);
    }
    return horizontal;
  }
  if (-dc <= 3) {
    for (int i = 0; i < -dc; ++i) ways.backspaces.Add("\b");
    Keep(horizontal, ways.backspaces);
  }
  ways.relative.Sequence(-dc, 'D');
  Keep(horizontal, ways.relative);
  if (column > 0 && xterm) {
    ways.homeAndForward.Add("\r");
    ways.homeAndForward.Sequence(column, 'C');
    Keep(horizontal, ways.homeAndForward);
    if (column <= 12 && rewritable(0, column)) {
      ways.homeAndRewritten.Add("\r");
      rewrite(ways.homeAndRewritten, 0, column);
      Keep(horizontal, ways.homeAndRewritten);
    }
  }
  return horizontal;
}

// Printable look-alikes of the glyphs below 20h, for GlyphEncoding::Cp437
// (blank glyphs never come to be encoded).
constexpr std::uint8_t kControlLookAlike[32] = {
    ' ', 'o', 'o', 'v', '*', '*', '*', 0xF9, 0xDB, 'o', 0xDB, 'o', '+', 'd', 'd', '*',
    '>', '<', '|', '!', 'P', 'S', 0xDC, '|', '^', 'v', '>', '<', 'L', '-', '^', 'v'};

}  // namespace

std::size_t EncodeGlyph(GlyphEncoding encoding, std::uint8_t glyph, char* out) {
  switch (encoding) {
    case GlyphEncoding::Utf8: break;
    case GlyphEncoding::Cp437:
      out[0] = static_cast<char>(glyph < 0x20 ? kControlLookAlike[glyph] : glyph == 0x7F ? '^' : glyph);
      return 1;
  }
  return Cp437ToUtf8(glyph, out);
}

int GlyphLength(GlyphEncoding encoding, std::uint8_t glyph) {
  switch (encoding) {
    case GlyphEncoding::Utf8: break;
    case GlyphEncoding::Cp437: return 1;
  }
  return Cp437Utf8Length(glyph);
}

void SequenceEncoder::Forget() {
  pen_ = Pen{};
  cursorVisible_ = cursorStyle_ = -1;
}

void SequenceEncoder::Begin() {
  size_ = 0;
  if (options_.synchronizedOutput) Append("\x1b[?2026h");
  bodyStart_ = size_;
}

std::string_view SequenceEncoder::End() {
  if (size_ == bodyStart_) return {};
  if (options_.synchronizedOutput) Append("\x1b[?2026l");
  return {buffer_.data(), size_};
}

void SequenceEncoder::ClearAll() {
  Append("\x1b[0m\x1b[H\x1b[2J");
  pen_ = Pen{};
  pen_.row = pen_.column = 0;
  if (AnsiBbs()) {
    Append("\x1b[?7l");
    // SGR 0 there is light grey on black: PC colours 7 and 0.
    pen_.foreground = 7;
    pen_.background = 0;
  }
}

std::size_t SequenceEncoder::FormatPaletteSet(int ansi, Rgb colour, char* out) {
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

void SequenceEncoder::SetPaletteEntry(int ansi, Rgb colour) {
  char set[Renderer::kPaletteSetSize];
  Append(std::string_view(set, FormatPaletteSet(ansi, colour, set)));
}

void SequenceEncoder::Scroll(const VerticalShift& shift, bool defaultBackground) {
  if (AnsiBbs()) return MoveLines(shift);
  if (defaultBackground) {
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
  AppendSequence(shift.Count(), shift.lines > 0 ? 'S' : 'T');
  Append("\x1b[r");  // the whole screen again; this homes the cursor
  pen_.row = pen_.column = 0;
}

void SequenceEncoder::MoveLines(const VerticalShift& shift) {
  // Lines deleted at one end of the band and as many inserted at the
  // other: the rows below it (on a taller terminal too) end where they
  // were. The pen's background is the shift's (black): terminals that
  // fill the inserted lines with the pen's and those that use their
  // default (black on a BBS terminal) show the same blanks.
  SetPen(BlankCell(shift.background));
  const int count = shift.Count();
  const int deleteAt = shift.lines > 0 ? shift.top : shift.bottom - count + 1;
  const int insertAt = shift.lines > 0 ? shift.bottom - count + 1 : shift.top;
  AppendLineEdit(deleteAt, count, 'M');
  AppendLineEdit(insertAt, count, 'L');
  pen_.row = pen_.column = -1;  // where DL and IL leave the cursor differs between terminals
}

void SequenceEncoder::AppendLineEdit(int row, int count, char final) {
  Append("\x1b[");
  AppendNumber(row + 1);
  Append("H\x1b[");
  // The count always written: a bare ESC [ M begins ANSI music on some
  // BBS terminals.
  AppendNumber(count);
  Append(std::string_view(&final, 1));
}

void SequenceEncoder::DrawRow(int row, const ShownCell* wanted, ShownCell* sent) {
  // Past a run that was looked at and found too short to erase or repeat,
  // its later cells are shorter still: not looked at again.
  int runLookedAtUntil = -1;
  for (int column = 0; column < kColumns; ++column) {
    if (SameCell(wanted[column], sent[column])) continue;
    const ShownCell& cell = wanted[column];
    const bool blank = cell.glyph == kBlankGlyph;
    const bool repeats = options_.repeat == Repeat::Any || (options_.repeat == Repeat::Ascii && cell.glyph < 0x80);
    const bool mayRun = column > runLookedAtUntil && column + 1 < kColumns &&
                        (blank ? wanted[column + 1].glyph == kBlankGlyph : repeats && wanted[column + 1] == cell);
    int lastChanged = column;
    if (mayRun) {
      // The run of this same cell from here, up to its last changed cell.
      int end = column + 1;
      for (; end < kColumns; ++end) {
        const bool same = blank ? wanted[end].glyph == kBlankGlyph && wanted[end].background == cell.background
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
    if (blank && length > 1 && !AnsiBbs()) {
      // A run of blanks in one background: erased in one go when that is
      // shorter than writing the spaces (and the move past them after).
      const int moveAfter = lastChanged == kColumns - 1 ? 0 : 4;
      if (SequenceCost(length) + moveAfter < length) {
        MoveTo(row, column, wanted, sent);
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
    const int glyphLength = GlyphLength(options_.glyphs, cell.glyph);
    const bool repeat =
        repeats && repeated > 1 && glyphLength + RepeatCost(repeated - 1) <= repeated * glyphLength;
    MoveTo(row, column, wanted, sent);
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

void SequenceEncoder::PlaceCursor(bool visible, int row, int column, std::uint16_t shape, const ShownCell* wanted,
                                  const ShownCell* sent) {
  if (visible) {
    MoveTo(row, column, wanted, sent);
    const int style = CursorStyle(shape);
    if (style != cursorStyle_ && !AnsiBbs()) {
      Append("\x1b[");
      AppendNumber(style);
      Append(" q");
      cursorStyle_ = style;
    }
  }
  if (static_cast<int>(visible) != cursorVisible_) {
    Append(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorVisible_ = visible ? 1 : 0;
  }
}

bool SequenceEncoder::Rewritable(int from, int to, const ShownCell* wanted, const ShownCell* sent) const {
  for (int column = from; column < to; ++column) {
    const ShownCell& want = wanted[column];
    if (!(want == sent[column]) || !PenFits(want)) return false;
  }
  return true;
}

void SequenceEncoder::MoveTo(int row, int column, const ShownCell* wanted, const ShownCell* sent) {
  if (row == pen_.row && column == pen_.column) return;
  // A step or two ahead over cells that show what they should: writing
  // them again (at most 2 bytes) is shorter than any sequence (3 or more),
  // so no other way need be built.
  if (row == pen_.row && column > pen_.column && column - pen_.column <= 2 &&
      Rewritable(pen_.column, column, wanted, sent)) {
    int length = 0;
    for (int c = pen_.column; c < column; ++c) length += GlyphLength(options_.glyphs, wanted[c].glyph);
    if (length < 3) {
      for (int c = pen_.column; c < column; ++c) AppendGlyph(wanted[c].glyph);
      pen_.column = column;
      return;
    }
  }
  Motion best;
  AbsoluteMove(row, column, best);
  if (pen_.row >= 0 && pen_.column >= 0) {  // relative moves only from a known place
    VerticalWays verticalWays;
    HorizontalWays horizontalWays;
    const Motion* vertical = CheapestVertical(pen_.row, row, options_.dialect, verticalWays);
    const Motion* horizontal = CheapestHorizontal(
        pen_.column, column, wanted, options_,
        [&](int from, int to) { return Rewritable(from, to, wanted, sent); }, horizontalWays);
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

bool SequenceEncoder::PenFits(const ShownCell& cell) const {
  if (cell.background != pen_.background) return false;
  return cell.glyph == kBlankGlyph || (cell.foreground == pen_.foreground && cell.blink == pen_.blink);
}

void SequenceEncoder::SetPen(const ShownCell& cell) {
  if (AnsiBbs()) return SetAnsiBbsPen(cell);
  const bool blank = cell.glyph == kBlankGlyph;
  PenChange change;
  change.setBlink = !blank && cell.blink != pen_.blink;
  change.setForeground = !blank && cell.foreground != pen_.foreground;
  change.setBackground = cell.background != pen_.background;
  change.blink = cell.blink;
  change.foreground = cell.foreground;
  change.background = cell.background;
  char text[kMaxPenChangeSize];
  Append(std::string_view(text, FormatPenChange(options_.colours, change, text)));
  if (change.setBlink) pen_.blink = cell.blink;
  if (change.setForeground) pen_.foreground = cell.foreground;
  if (change.setBackground) pen_.background = cell.background;
}

void SequenceEncoder::SetAnsiBbsPen(const ShownCell& cell) {
  // Codes are PC colours 0-15 (ColourMode::Ansi16); a bright background
  // is drawn in its dark half. A blank keeps the pen's foreground, bold
  // and blink, which it does not show.
  const bool blank = cell.glyph == kBlankGlyph;
  const std::uint32_t background = cell.background & 7;
  const bool bold = blank ? pen_.bold : (cell.foreground & 8) != 0;
  const bool blink = blank ? pen_.blink : cell.blink;
  const std::uint32_t foreground = blank ? pen_.foreground : cell.foreground;
  const bool reset = pen_.background == kUnknown || (pen_.bold && !bold) || (pen_.blink && !blink);
  char text[32];
  std::size_t count = 0;
  auto add = [&](char first, char second) {
    if (count > 0) text[count++] = ';';
    text[count++] = first;
    if (second != 0) text[count++] = second;
  };
  auto colour = [&](char base, std::uint32_t code) {
    add(base, static_cast<char>('0' + (PcToAnsi(static_cast<int>(code)) & 7)));
  };
  Pen after = pen_;
  if (reset) {
    add('0', 0);
    after.foreground = 7;
    after.background = 0;
    after.bold = after.blink = false;
  }
  if (bold && !after.bold) add('1', 0);
  if (blink && !after.blink) add('5', 0);
  after.bold = bold;
  after.blink = blink;
  if (foreground != kUnknown && (foreground & 7) != (after.foreground & 7)) colour('3', foreground);
  if (foreground != kUnknown) after.foreground = foreground;
  if (background != (after.background & 7)) colour('4', background);
  // The pen counts as the cell's own background code, as PenFits compares.
  after.background = cell.background;
  if (count > 0) {
    Append("\x1b[");
    Append(std::string_view(text, count));
    Append("m");
  }
  pen_ = after;
}

void SequenceEncoder::Append(std::string_view text) {
  // kBufferSize bounds the worst frame, so this never cuts in practice.
  const std::size_t room = buffer_.size() - size_;
  const std::size_t count = text.size() < room ? text.size() : room;
  std::memcpy(buffer_.data() + size_, text.data(), count);
  size_ += count;
}

void SequenceEncoder::AppendNumber(int value) {
  char digits[kMaxDecimalDigits];
  Append(std::string_view(digits, WriteDecimal(static_cast<unsigned>(value), digits)));
}

void SequenceEncoder::AppendSequence(int number, char final) {
  Append("\x1b[");
  if (number != 1) AppendNumber(number);
  Append(std::string_view(&final, 1));
}

void SequenceEncoder::AppendGlyph(std::uint8_t glyph) {
  char bytes[4];
  Append(std::string_view(bytes, EncodeGlyph(options_.glyphs, glyph, bytes)));
}

}  // namespace console::terminal
