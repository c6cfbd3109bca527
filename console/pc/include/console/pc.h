// The emulated PC: BIOS video service, DOS console services and the VGA
// palette and status registers, on one 80x25 colour text display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/backend.h"
#include "console/cell.h"
#include "console/keyboard_buffer.h"

namespace console {

// The VGA ports the PC answers on (ReadPort, WritePort).
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;   // write: index to read from; read: DAC state
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;  // the index the next writes go to
inline constexpr std::uint16_t kDacData = 0x3C9;        // red, green, blue in turn, 6 bits each
inline constexpr std::uint16_t kInputStatus = 0x3DA;    // input status #1 (read only)
inline constexpr std::uint8_t kVerticalRetrace = 0x08;  // its bit set during vertical retrace

// How a program ends, by ExitProgram or by the default break handling:
// thrown, so that the program's destructors run, and caught by whoever runs
// the program (RunProgram, RunScripted, a test harness).
struct ProgramEnd {
  enum class Kind { Exit, Break };
  Kind kind = Kind::Exit;
  int exitCode = 0;  // for Kind::Exit
};

class Pc final : private InputSink {
 public:
  explicit Pc(Backend& backend);

  // --- video service (interrupt 10h) ---
  void SetTextMode();                                        // 00h, mode 03h
  void SetCursorShape(std::uint8_t start, std::uint8_t end);  // 01h
  void SetCursorPosition(int row, int column);               // 02h, page 0
  // 06h: scroll the rectangle up by `lines` (0: clear it), new rows in `attribute`.
  void ScrollUp(int lines, int top, int left, int bottom, int right, Attribute attribute);
  void ClearRectangle(int top, int left, int bottom, int right, Attribute attribute);
  // 13h/02h and 13h/00h: wrap to column 0 of the next row after column 79.
  void WriteCells(int row, int column, const Cell* cells, int count);
  void WriteString(int row, int column, const std::uint8_t* characters, int count,
                   Attribute attribute);
  void WriteCharAtCursor(std::uint8_t character, Attribute attribute);  // 09h, count 1

  // --- DOS (interrupt 21h) ---
  // 08h. With the default break handling off, a pending break or ended
  // input makes it return 03h (Ctrl-C) instead of waiting.
  std::uint8_t ReadKeyNoEcho();
  void PrintDollarString(const std::uint8_t* text);  // 09h
  [[noreturn]] void ExitProgram(int code);            // 4Ch
  // 0Bh: a key waits (left unread). A wait point. With the default break
  // handling on, a pending break or ended input ends the program here too,
  // so that a loop that waits for a key always ends.
  bool KeyAvailable();
  void FlushKeyboard();                               // empties the type-ahead buffer
  // Standard output (handle 1): teletype onto the display, or the redirected stream.
  void WriteStandardOutput(const std::uint8_t* bytes, std::size_t count);

  // --- VGA registers ---
  std::uint8_t ReadPort(std::uint16_t port);
  void WritePort(std::uint16_t port, std::uint8_t value);

  // --- timing ---
  void Sleep(int milliseconds);  // a real sleep that keeps collecting keys
  TimePoint Now() { return backend_.Now(); }

  // --- break handling ---
  // Default: a break ends the program at the key read that sees it
  // (ProgramEnd::Kind::Break). A program that handles breaks itself turns
  // this off and polls BreakPending().
  void SetDefaultBreakHandling(bool enabled) { defaultBreak_ = enabled; }

  // Called as the program ends, just before the ProgramEnd is thrown (the
  // benchmark stops counting allocations there). It may throw the end
  // itself; if it returns, the end is thrown.
  using EndHandler = void (*)(Pc& pc, const ProgramEnd& end);
  void SetEndHandler(EndHandler handler) { endHandler_ = handler; }
  // A wait point: presents, then blocks until a key waits, a break is
  // pending or the input has ended. Never throws: for programs that handle
  // breaks themselves.
  void WaitForEvent();
  bool BreakPending() const { return breakPending_; }
  void ClearBreak() { breakPending_ = false; }
  // Input has ended and no key waits: waiting would never return.
  bool InputExhausted() const { return inputEnded_ && keys_.Empty(); }

  // --- the real machine's view ---
  const Display& display() const { return display_; }
  void Present() { backend_.Present(display_); }
  void Beep() { backend_.Beep(); }

 private:
  void Key(std::uint8_t dosByte) override;
  void Break() override;
  void EndOfInput() override;
  bool KeysWaiting() const override { return !keys_.Empty(); }
  bool InRetrace(TimePoint now) const;
  TimePoint NextRetraceEdge(TimePoint now) const;
  void WaitUntil(WaitReason reason, TimePoint deadline);
  void Teletype(std::uint8_t byte);
  void WaitForKeyOrBreak();
  void BreakIfRequested();
  [[noreturn]] void End(const ProgramEnd& end);

  Backend& backend_;
  Display display_;
  KeyboardBuffer keys_;
  bool breakPending_ = false;
  bool inputEnded_ = false;
  bool defaultBreak_ = true;
  EndHandler endHandler_ = nullptr;
  // DAC port state: index and which component (0-2) comes next.
  std::uint8_t dacReadIndex_ = 0, dacReadComponent_ = 0;
  std::uint8_t dacWriteIndex_ = 0, dacWriteComponent_ = 0;
  // The 70 Hz frame clock starts at construction. lastRetraceBit_ is the
  // bit the last read of 3DAh gave, once retraceRead_ says there was one.
  TimePoint frameClockStart_{};
  bool retraceRead_ = false;
  bool lastRetraceBit_ = false;
};

}  // namespace console
