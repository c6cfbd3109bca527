/*
 * Gives a program the PC services it expects: a text screen, a keyboard, teletype output, the VGA
 * DAC and retrace ports, and pauses. Drawing calls change only display_; calls that wait or poll,
 * such as WaitForEvent, KeyAvailable and Sleep, call Present first. Input comes the other way: the
 * backend is handed this object in WaitInput and PollInput, and Key, Break and EndOfInput record
 * what arrived. A break takes effect only where BreakIfRequested is called, and it leaves through
 * End, as ExitProgram does.
 */
#include "console/pc.h"

#include <algorithm>
#include <cstdint>

#include "console/frame_clock.h"

namespace console {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kCtrlC = 0x03;

// The retrace is the last stretch of each 70 Hz frame.
constexpr std::int64_t kRetraceNanos = 1'100'000;

// Writes cellAt(0), cellAt(1), ... from (row, column) in one run through
// screen memory: past column 79 is the next row's column 0. What falls
// outside the screen is left out.
template <class CellAt>
void WriteRun(Display& display, int row, int column, int count, CellAt cellAt) {
  const std::int64_t first = static_cast<std::int64_t>(row) * kColumns + column;
  // Starts past the cells that lie before the screen: row -1, column 70 gives first = -10, so i
  // begins at 10 and cellAt(10) lands in the top-left cell.
  for (std::int64_t i = std::max<std::int64_t>(0, -first); i < count; ++i) {
    const std::int64_t index = first + i;
    if (index >= kCellCount) break;
    display.cells[static_cast<std::size_t>(index)] = cellAt(i);
  }
}

}  // namespace

Pc::Pc(Backend& backend) : backend_(backend) {
  SetTextMode();
  // Time zero of the 70 Hz frames; InRetrace and NextRetraceEdge both count from here.
  frameClockStart_ = backend_.Now();
}

// --- video service ---

void Pc::SetTextMode() {
  display_.cells.fill(Cell{kBlank, 0x07});
  display_.cursorRow = 0;
  display_.cursorColumn = 0;
  display_.cursorShape = kDefaultCursorShape;
  display_.dac = DefaultDac();
  display_.blinkEnabled = true;
  // A colour left half read or half written is forgotten, so the next access begins at entry 0,
  // red.
  dacReadIndex_ = dacReadComponent_ = 0;
  dacWriteIndex_ = dacWriteComponent_ = 0;
}

void Pc::SetCursorShape(std::uint8_t start, std::uint8_t end) {
  // Start line in the high byte, end line in the low: 6 and 7 give 0x0607.
  display_.cursorShape = static_cast<std::uint16_t>(start << 8 | end);
}

void Pc::SetCursorPosition(int row, int column) {
  // Kept on the screen so that a backend can always draw the cursor.
  display_.cursorRow = std::clamp(row, 0, kRows - 1);
  display_.cursorColumn = std::clamp(column, 0, kColumns - 1);
}

void Pc::ScrollUp(int lines, int top, int left, int bottom, int right, Attribute attribute) {
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, kRows - 1);
  right = std::min(right, kColumns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // With lines equal to height, every source row lies below bottom, so the loop only writes
  // blanks.
  if (lines <= 0 || lines > height) lines = height;  // 0 (or too many) clears it
  // Goes from the top down so that each row is read before it is overwritten: for lines = 1, row 1
  // moves to row 0 before row 2 moves to row 1.
  for (int row = top; row <= bottom; ++row) {
    const int source = row + lines;
    for (int column = left; column <= right; ++column) {
      display_.At(row, column) = source <= bottom ? display_.At(source, column) : Cell{kBlank, attribute};
    }
  }
}

void Pc::ClearRectangle(int top, int left, int bottom, int right, Attribute attribute) {
  ScrollUp(0, top, left, bottom, right, attribute);
}

void Pc::WriteCells(int row, int column, const Cell* cells, int count) {
  WriteRun(display_, row, column, count, [&](std::int64_t i) { return cells[i]; });
}

void Pc::WriteString(int row, int column, const std::uint8_t* characters, int count,
                     Attribute attribute) {
  WriteRun(display_, row, column, count, [&](std::int64_t i) { return Cell{characters[i], attribute}; });
}

// The cursor stays where it is, unlike with Teletype.
void Pc::WriteCharAtCursor(std::uint8_t character, Attribute attribute) {
  display_.At(display_.cursorRow, display_.cursorColumn) = Cell{character, attribute};
}

// --- keyboard ---

void Pc::Key(std::uint8_t dosByte) { keys_.Push(dosByte); }
void Pc::Break() { breakPending_ = true; }
void Pc::EndOfInput() { inputEnded_ = true; }

void Pc::BreakIfRequested() {
  if (defaultBreak_ && (breakPending_ || InputExhausted())) {
    // Cleared before End, which does not return.
    breakPending_ = false;
    End(ProgramEnd{ProgramEnd::Kind::Break, 0});
  }
}

// WaitInput may return with nothing new, so the conditions are tested again after each call.
void Pc::WaitForKeyOrBreak() {
  while (keys_.Empty() && !breakPending_ && !inputEnded_) backend_.WaitInput(*this, WaitReason::Key, TimePoint::max());
}

void Pc::WaitForEvent() {
  if (!keys_.Empty() || breakPending_ || inputEnded_) return;
  Present();
  WaitForKeyOrBreak();
}

// Looks for a break both before and after the wait, as one may arrive during it. Once the wait is
// over there is a key, a break or the end of input, so Pop is reached only with a key in the
// queue.
std::uint8_t Pc::ReadKeyNoEcho() {
  BreakIfRequested();
  if (keys_.Empty()) {
    WaitForEvent();
    BreakIfRequested();
  }
  if (breakPending_ || keys_.Empty()) return kCtrlC;  // only with the default handling off
  return keys_.Pop();
}

// Presents and polls on each call, so a program that loops on it keeps its screen current and its
// input coming in.
bool Pc::KeyAvailable() {
  Present();
  backend_.PollInput(*this);
  BreakIfRequested();
  return !keys_.Empty();
}

void Pc::FlushKeyboard() { keys_.Clear(); }

// --- DOS output ---

void Pc::PrintDollarString(const std::uint8_t* text) {
  // The text must contain a '$', as nothing else stops the scan; the '$' itself is not written.
  std::size_t count = 0;
  while (text[count] != '$') ++count;
  WriteStandardOutput(text, count);
}

void Pc::WriteStandardOutput(const std::uint8_t* bytes, std::size_t count) {
  // Redirected output goes to the backend as raw bytes and leaves the display and cursor alone.
  if (!backend_.StandardOutputIsScreen()) {
    backend_.WriteStandardOutput(bytes, count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) Teletype(bytes[i]);
}

// Only the four control bytes below act on the cursor or speaker; any other, a tab included, is
// drawn as a character.
void Pc::Teletype(std::uint8_t byte) {
  int& row = display_.cursorRow;
  int& column = display_.cursorColumn;
  auto lineFeed = [&] {
    if (row < kRows - 1) {
      ++row;
    } else {
      // The BIOS fills the new row with the attribute under the cursor.
      ScrollUp(1, 0, 0, kRows - 1, kColumns - 1, display_.At(row, column).attribute);
    }
  };
  switch (byte) {
    case 0x07: Beep(); return;
    case 0x08: if (column > 0) --column; return;
    case 0x0A: lineFeed(); return;
    case 0x0D: column = 0; return;
    default: break;
  }
  // The cell keeps the attribute it had; only the character is replaced.
  display_.At(row, column).character = byte;
  // Wraps at once, not at the next character: one written at row 24, column 79 scrolls the screen
  // straight away.
  if (++column == kColumns) {
    column = 0;
    lineFeed();
  }
}

// Keeps the low byte, so -1 ends as 255 and 256 as 0.
[[noreturn]] void Pc::ExitProgram(int code) { End(ProgramEnd{ProgramEnd::Kind::Exit, code & 0xFF}); }

[[noreturn]] void Pc::End(const ProgramEnd& end) {
  // The handler may end the process itself; if it returns, or none is set, the throw unwinds the
  // program instead.
  if (endHandler_) endHandler_(*this, end);
  throw end;
}

// --- VGA registers ---

bool Pc::InRetrace(TimePoint now) const {
  const std::int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - frameClockStart_).count();
  if (nanos < 0) return false;
  // A frame lasts about 14.29 ms, so the bit is set from about 13.19 ms into it until the next one
  // starts.
  return nanos >= FrameStartNanos(FrameAt(nanos) + 1) - kRetraceNanos;
}

TimePoint Pc::NextRetraceEdge(TimePoint now) const {
  const std::int64_t nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(now - frameClockStart_).count());
  const std::int64_t frameEnd = FrameStartNanos(FrameAt(nanos) + 1);
  const std::int64_t retraceStart = frameEnd - kRetraceNanos;
  // Before the retrace the next change is its start; within it, the end of the frame.
  const std::int64_t edge = nanos < retraceStart ? retraceStart : frameEnd;
  return frameClockStart_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(edge));
}

// Input that arrives during the wait does not shorten it: the loop goes on until the clock reaches
// the deadline.
void Pc::WaitUntil(WaitReason reason, TimePoint deadline) {
  while (backend_.Now() < deadline) backend_.WaitInput(*this, reason, deadline);
}

std::uint8_t Pc::ReadPort(std::uint16_t port) {
  switch (port) {
    case kDacReadIndex: return 0x00;  // DAC state: nothing reads it
    case kDacWriteIndex: return dacWriteIndex_;
    case kDacData: {
      const DacColour& colour = display_.dac[dacReadIndex_];
      const std::uint8_t value = dacReadComponent_ == 0   ? colour.red
                                 : dacReadComponent_ == 1 ? colour.green
                                                          : colour.blue;
      // Three reads give red, green and blue, then the index moves on, so one index write is
      // enough to read a run of entries.
      if (++dacReadComponent_ == 3) {
        dacReadComponent_ = 0;
        ++dacReadIndex_;  // wraps 255 to 0
      }
      return value;
    }
    case kInputStatus: {
      // The first look at the retrace bit shows the screen as it is: a
      // program that waits for a retrace before it draws (a fade) is on
      // the terminal at once, not a frame's time later.
      if (!retraceRead_) Present();
      bool bit = InRetrace(backend_.Now());
      if (retraceRead_ && bit == lastRetraceBit_) {
        // Polling for a change: sleep until it comes instead of spinning.
        WaitUntil(WaitReason::Retrace, NextRetraceEdge(backend_.Now()));
        // Flipped rather than read again: a sleep that overran a whole phase could find the old
        // value, and the program would miss the change.
        bit = !lastRetraceBit_;
      }
      if (bit && !lastRetraceBit_) Present();  // one frame per retrace
      retraceRead_ = true;
      lastRetraceBit_ = bit;
      return bit ? kVerticalRetrace : 0x00;
    }
    default: return 0xFF;
  }
}

// The read and write sides have their own index and component, so reading colours does not disturb
// a write under way. Setting an index starts again at red.
void Pc::WritePort(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kDacReadIndex: dacReadIndex_ = value; dacReadComponent_ = 0; return;
    case kDacWriteIndex: dacWriteIndex_ = value; dacWriteComponent_ = 0; return;
    case kDacData: {
      DacColour& colour = display_.dac[dacWriteIndex_];
      // A DAC level has six bits: 0x7F is stored as 0x3F.
      const std::uint8_t component = value & 0x3F;
      (dacWriteComponent_ == 0 ? colour.red : dacWriteComponent_ == 1 ? colour.green : colour.blue) = component;
      if (++dacWriteComponent_ == 3) {
        dacWriteComponent_ = 0;
        ++dacWriteIndex_;
      }
      return;
    }
    default: return;
  }
}

// --- timing ---

void Pc::Sleep(int milliseconds) {
  if (milliseconds <= 0) return;
  Present();
  // The deadline is set after Present, so time spent drawing does not eat into the pause.
  WaitUntil(WaitReason::Pause, backend_.Now() + std::chrono::milliseconds(milliseconds));
}

}  // namespace console
