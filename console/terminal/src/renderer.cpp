#include "terminal/renderer.h"

#include "console/cp437.h"

namespace console::terminal {
namespace {

constexpr std::uint8_t kBlank = kBlankGlyph;

int Digits(int value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

// "ESC [ n <final>": the length of a sequence with one number.
int SequenceCost(int number) { return 3 + Digits(number); }

// PC cursors in the lower part of the cell (such as lines 6-7) are an
// underline, taller ones a block; both blink as the PC's hardware cursor.
int CursorStyle(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  return start >= 5 && start <= end ? 3 : 1;
}

}  // namespace

Renderer::Renderer(ByteSink& sink, ColourMode mode) : sink_(sink), mode_(mode) { Invalidate(); }

void Renderer::Invalidate() {
  fullRedraw_ = true;
  sent_.fill(Shown{kUnknown, kUnknown, 0, false});
  row_ = column_ = -1;
  penForeground_ = penBackground_ = kUnknown;
  penBlink_ = false;
  cursorVisible_ = cursorStyle_ = -1;
}

void Renderer::Frame(const Display& display) {
  size_ = 0;
  Append("\x1b[?2026h");
  const std::size_t bodyStart = size_;
  const bool redraw = fullRedraw_;
  if (fullRedraw_) {
    // Reset the pen and clear what lies outside the 80x25 screen too.
    Append("\x1b[0m\x1b[H\x1b[2J");
    penForeground_ = penBackground_ = kUnknown;
    penBlink_ = false;
    row_ = column_ = 0;
    fullRedraw_ = false;
  }
  Want(display);
  // Rows the terminal lacks count as sent, so they are never drawn.
  for (int i = shownRows_ * kColumns; i < kCellCount; ++i) sent_[i] = wanted_[i];
  if (!redraw && shownRows_ == kRows) ScrollMovedRows();
  DrawCells();
  PlaceCursor(display);
  if (size_ == bodyStart) return;
  Append("\x1b[?2026l");
  sink_.Write(buffer_.data(), size_);
}

void Renderer::Want(const Display& display) {
  // The 16 text colours through the DAC, fitted to the colour mode once.
  std::array<std::uint32_t, 16> codes{};
  for (int n = 0; n < 16; ++n) codes[n] = ColourCode(mode_, DacRgb(display.dac, n));
  for (int i = 0; i < kCellCount; ++i) {
    const Cell cell = display.cells[i];
    const Attribute attribute = cell.attribute;
    Shown& shown = wanted_[i];
    shown.glyph = cell.character == 0 ? kBlank : cell.character;  // 00h shows as a blank
    shown.background = codes[display.blinkEnabled ? (attribute >> 4) & 0x07 : attribute >> 4];
    if (shown.glyph == kBlank) {  // no foreground or blink to see
      shown.foreground = 0;
      shown.blink = false;
    } else {
      shown.foreground = codes[attribute & 0x0F];
      shown.blink = display.blinkEnabled && (attribute & 0x80) != 0;
    }
  }
}

void Renderer::ScrollMovedRows() {
  const VerticalShift shift = FindVerticalShift(sent_, wanted_);
  if (!shift) return;
  // The lines that come in take the current background (xterm's BCE).
  if (widerTerminal_) {
    Append("\x1b[49m");
    penBackground_ = kUnknown;
  } else {
    SetPen(BlankCell(shift.background));
  }
  Append("\x1b[");
  AppendNumber(shift.top + 1);
  Append(";");
  AppendNumber(shift.bottom + 1);
  Append("r\x1b[");
  const int count = shift.lines > 0 ? shift.lines : -shift.lines;
  if (count > 1) AppendNumber(count);
  Append(shift.lines > 0 ? "S" : "T");
  Append("\x1b[r");  // the whole screen again; this homes the cursor
  row_ = column_ = 0;
  ApplyVerticalShift(sent_, shift);
  if (widerTerminal_) {
    const int first = shift.lines > 0 ? shift.bottom - count + 1 : shift.top;
    for (int i = first * kColumns; i < (first + count) * kColumns; ++i)
      sent_[i] = Shown{kUnknown, kUnknown, 0, false};
  }
}

void Renderer::DrawCells() {
  for (int index = 0; index < kCellCount; ++index) {
    if (wanted_[index] == sent_[index]) continue;
    const int row = index / kColumns, column = index % kColumns;
    const Shown& cell = wanted_[index];
    if (cell.glyph == kBlank) {
      // A run of blanks in one background: erase it in one go when that is
      // shorter than writing the spaces (and the move past them after).
      int stretchEnd = index;
      int lastChanged = index;
      while (stretchEnd + 1 < (row + 1) * kColumns && wanted_[stretchEnd + 1].glyph == kBlank &&
             wanted_[stretchEnd + 1].background == cell.background) {
        ++stretchEnd;
        if (!(wanted_[stretchEnd] == sent_[stretchEnd])) lastChanged = stretchEnd;
      }
      const int length = lastChanged - index + 1;
      const int moveAfter = lastChanged % kColumns == kColumns - 1 ? 0 : 4;
      if (SequenceCost(length) + moveAfter < length) {
        MoveTo(row, column);
        SetPen(cell);
        Append("\x1b[");
        AppendNumber(length);
        Append("X");
        for (int i = index; i <= lastChanged; ++i) sent_[i] = wanted_[i];
        index = lastChanged;
        continue;
      }
    }
    MoveTo(row, column);
    SetPen(cell);
    AppendGlyph(cell.glyph);
    sent_[index] = cell;
    if (column == kColumns - 1) {
      // The cursor waits at the edge (or moved on, on a wider terminal).
      row_ = column_ = -1;
    } else {
      column_ = column + 1;
    }
  }
}

void Renderer::PlaceCursor(const Display& display) {
  const bool inside = display.cursorRow >= 0 && display.cursorRow < shownRows_ &&
                      display.cursorColumn >= 0 && display.cursorColumn < kColumns;
  const int visible = inside && !CursorHidden(display.cursorShape) ? 1 : 0;
  if (visible) {
    MoveTo(display.cursorRow, display.cursorColumn);
    const int style = CursorStyle(display.cursorShape);
    if (style != cursorStyle_) {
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

int Renderer::RewriteCost(int row, int from, int to) const {
  int cost = 0;
  for (int column = from; column < to; ++column) {
    const int index = row * kColumns + column;
    if (!(wanted_[index] == sent_[index]) || !PenFits(wanted_[index])) return -1;
    cost += Cp437Utf8Length(wanted_[index].glyph);
  }
  return cost;
}

void Renderer::Rewrite(int row, int from, int to) {
  for (int column = from; column < to; ++column) AppendGlyph(wanted_[row * kColumns + column].glyph);
}

void Renderer::MoveTo(int row, int column) {
  if (row == row_ && column == column_) return;
  const int absoluteCost = row == 0 && column == 0 ? 3
                           : 2 + Digits(row + 1) + (column > 0 ? 1 + Digits(column + 1) : 0) + 1;
  enum class Vertical { None, LineFeed, Down, ReverseIndex, Up, Absolute } vertical = Vertical::None;
  enum class Horizontal { None, Return, Forward, RewriteAhead, Backspaces, Back, ReturnForward,
                          ReturnRewrite, Absolute } horizontal = Horizontal::None;
  int relativeCost = absoluteCost + 1;  // relative moves only from a known place
  if (row_ >= 0 && column_ >= 0) {
    const int dr = row - row_;
    int verticalCost = 0;
    if (dr == 1) { vertical = Vertical::LineFeed; verticalCost = 1; }
    else if (dr > 1) { vertical = Vertical::Down; verticalCost = SequenceCost(dr); }
    else if (dr == -1) { vertical = Vertical::ReverseIndex; verticalCost = 2; }
    else if (dr < -1) { vertical = Vertical::Up; verticalCost = SequenceCost(-dr); }
    if (dr != 0 && SequenceCost(row + 1) < verticalCost) {
      vertical = Vertical::Absolute;
      verticalCost = SequenceCost(row + 1);
    }

    const int dc = column - column_;
    int horizontalCost = 0;
    auto consider = [&](Horizontal option, int cost) {
      if (cost >= 0 && cost < horizontalCost) {
        horizontal = option;
        horizontalCost = cost;
      }
    };
    if (dc != 0) {
      horizontal = Horizontal::Absolute;
      horizontalCost = SequenceCost(column + 1);
      if (column == 0) consider(Horizontal::Return, 1);
      if (dc > 0) {
        consider(Horizontal::Forward, SequenceCost(dc));
        if (dc <= 12) consider(Horizontal::RewriteAhead, RewriteCost(row, column_, column));
      } else {
        if (-dc <= 3) consider(Horizontal::Backspaces, -dc);
        consider(Horizontal::Back, SequenceCost(-dc));
        if (column > 0) {
          consider(Horizontal::ReturnForward, 1 + SequenceCost(column));
          if (column <= 12) {
            int rewrite = RewriteCost(row, 0, column);
            consider(Horizontal::ReturnRewrite, rewrite < 0 ? -1 : 1 + rewrite);
          }
        }
      }
    }
    relativeCost = verticalCost + horizontalCost;
  }

  if (absoluteCost <= relativeCost) {
    if (row == 0 && column == 0) {
      Append("\x1b[H");
    } else {
      Append("\x1b[");
      AppendNumber(row + 1);
      if (column > 0) {
        Append(";");
        AppendNumber(column + 1);
      }
      Append("H");
    }
  } else {
    const int dr = row - row_, dc = column - column_;
    switch (vertical) {
      case Vertical::None: break;
      case Vertical::LineFeed: Append("\n"); break;  // output is not post-processed: LF keeps the column
      case Vertical::Down: Append("\x1b["); AppendNumber(dr); Append("B"); break;
      case Vertical::ReverseIndex: Append("\x1bM"); break;
      case Vertical::Up: Append("\x1b["); AppendNumber(-dr); Append("A"); break;
      case Vertical::Absolute: Append("\x1b["); AppendNumber(row + 1); Append("d"); break;
    }
    switch (horizontal) {
      case Horizontal::None: break;
      case Horizontal::Return: Append("\r"); break;
      case Horizontal::Forward: Append("\x1b["); AppendNumber(dc); Append("C"); break;
      case Horizontal::RewriteAhead: Rewrite(row, column_, column); break;
      case Horizontal::Backspaces: for (int i = 0; i < -dc; ++i) Append("\b"); break;
      case Horizontal::Back: Append("\x1b["); AppendNumber(-dc); Append("D"); break;
      case Horizontal::ReturnForward: Append("\r\x1b["); AppendNumber(column); Append("C"); break;
      case Horizontal::ReturnRewrite: Append("\r"); Rewrite(row, 0, column); break;
      case Horizontal::Absolute: Append("\x1b["); AppendNumber(column + 1); Append("G"); break;
    }
  }
  row_ = row;
  column_ = column;
}

bool Renderer::PenFits(const Shown& cell) const {
  if (cell.background != penBackground_) return false;
  return cell.glyph == kBlank || (cell.foreground == penForeground_ && cell.blink == penBlink_);
}

void Renderer::SetPen(const Shown& cell) {
  const bool blank = cell.glyph == kBlank;
  const bool blinkChanges = !blank && cell.blink != penBlink_;
  const bool foregroundChanges = !blank && cell.foreground != penForeground_;
  const bool backgroundChanges = cell.background != penBackground_;
  if (!blinkChanges && !foregroundChanges && !backgroundChanges) return;
  Append("\x1b[");
  bool first = true;
  auto separate = [&] {
    if (!first) Append(";");
    first = false;
  };
  if (blinkChanges) {
    separate();
    Append(cell.blink ? "5" : "25");
    penBlink_ = cell.blink;
  }
  if (foregroundChanges) {
    separate();
    AppendColour(true, cell.foreground);
    penForeground_ = cell.foreground;
  }
  if (backgroundChanges) {
    separate();
    AppendColour(false, cell.background);
    penBackground_ = cell.background;
  }
  Append("m");
}

void Renderer::AppendColour(bool foreground, std::uint32_t code) {
  char text[24];
  Append(std::string_view(text, FormatColour(mode_, foreground, code, text)));
}

void Renderer::Append(std::string_view text) {
  // kBufferSize bounds the worst frame, so this never cuts in practice.
  const std::size_t room = buffer_.size() - size_;
  const std::size_t count = text.size() < room ? text.size() : room;
  for (std::size_t i = 0; i < count; ++i) buffer_[size_ + i] = text[i];
  size_ += count;
}

void Renderer::AppendNumber(int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char text[12];
  for (int i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
  Append(std::string_view(text, static_cast<std::size_t>(count)));
}

void Renderer::AppendGlyph(std::uint8_t glyph) {
  char utf8[4];
  const std::size_t length = Cp437ToUtf8(glyph, utf8);
  Append(std::string_view(utf8, length));
}

}  // namespace console::terminal
