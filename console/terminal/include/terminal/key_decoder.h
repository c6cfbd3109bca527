// Turns the bytes a terminal sends for key presses into the bytes DOS
// would have read from the PC keyboard. A pure function of the bytes and
// the time they arrived: state carries over between calls (a sequence may
// be split across reads) and the lone-Esc timeout is decided by the time
// passed in, so tests need no clock. The supported sequences are listed in
// SEQUENCES.md next to this file.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/backend.h"
#include "terminal/user_colours.h"

namespace console::terminal {

// Where decoded input goes.
class KeyEvents {
 public:
  virtual void Byte(std::uint8_t dosByte) = 0;  // extended keys: 0, then the scan code
  virtual void Break() = 0;                     // Ctrl-C
  virtual void Suspend() = 0;                   // Ctrl-Z
  // The terminal's reply to a colour query (OSC 4, 10 or 11).
  virtual void ColourReported(const ColourReport&) {}
  // The terminal's reply to Device Attributes (ESC [ ? ... c).
  virtual void DeviceAttributesReported() {}
 protected:
  ~KeyEvents() = default;
};

class KeyDecoder {
 public:
  // How long an Esc with nothing after it waits before it counts as the
  // Esc key (kept below the 30 ms a user may notice).
  static constexpr std::chrono::milliseconds kEscTimeout{25};
  // How long an OSC or DCS string already under way may pause between
  // bytes: a terminal's reply may come in pieces over a slow link.
  static constexpr std::chrono::milliseconds kStringTimeout{500};

  // Decodes `count` bytes that arrived at `now`. A pending Esc older than
  // the timeout is settled first.
  void Feed(const std::uint8_t* bytes, std::size_t count, TimePoint now, KeyEvents& out);

  // Settles a pending Esc (or drops a half sequence) once its time is up.
  void Flush(TimePoint now, KeyEvents& out);

  // When Flush must be called if no byte arrives; empty when nothing waits.
  std::optional<TimePoint> Deadline() const;

  // The program asked the terminal (colours, then Device Attributes): until
  // the Device Attributes reply, the last, has come, an Esc and what
  // follows it wait without a timeout, as a reply may come as slowly as a
  // link gives it; a string under way is the reply and is dropped whole,
  // whatever it holds. A lone Esc typed meanwhile counts at the next byte
  // (or once the reply is in).
  void ExpectReplies() { awaitingReplies_ = true; }
  bool AwaitingReplies() const { return awaitingReplies_; }

 private:
  enum class State : std::uint8_t {
    Ground,
    Escape,      // ESC seen
    Csi,         // ESC [ ...
    CsiBracket,  // ESC [ [ (the Linux console's F1-F5)
    Ss3,         // ESC O ...
    Utf8,        // inside a multi-byte character
    String,      // ESC ] (OSC) or ESC P (DCS) ...: a terminal's reply, never keys
    StringEsc,   // ESC inside a string: ESC \ ends it
    MouseX10,    // ESC [ M and three bytes: a mouse report, never keys
  };

  void Byte(std::uint8_t byte, KeyEvents& out);
  void Ground(std::uint8_t byte, KeyEvents& out);
  void Utf8Byte(std::uint8_t byte, KeyEvents& out);
  void CsiByte(std::uint8_t byte, KeyEvents& out);
  void Ss3Byte(std::uint8_t byte, KeyEvents& out);
  void MouseByte(std::uint8_t byte);
  void StringByte(std::uint8_t byte, KeyEvents& out);
  void FinishString(KeyEvents& out);
  void FinishSequence(std::uint8_t introducer, std::uint8_t final, KeyEvents& out);
  void ResetSequence();

  State state_ = State::Ground;
  TimePoint lastByte_{};
  // Numeric parameters of the sequence being read (the first two matter).
  std::array<int, 4> params_{};
  std::size_t paramCount_ = 0;
  bool paramStarted_ = false;
  bool oddSequence_ = false;  // private markers, intermediates, overflow: dropped at the end
  bool privateReply_ = false;  // began ESC [ ?
  // UTF-8 being collected.
  char32_t codePoint_ = 0;
  int utf8Remaining_ = 0;
  std::uint8_t utf8Lower_ = 0x80, utf8Upper_ = 0xBF;  // allowed range of the next byte
  // The OSC or DCS string being read; a longer one is no colour report.
  std::uint8_t stringIntroducer_ = 0;  // ']' or 'P'
  std::array<char, 48> string_{};
  std::size_t stringLength_ = 0;
  bool stringStarted_ = false;   // a byte came after the introducer
  bool stringOverflow_ = false;
  bool awaitingReplies_ = false;
  int mouseLeft_ = 0;            // characters of an X10 mouse report still to come
  bool mouseContinuation_ = false;  // inside a UTF-8 coordinate (mode 1005)
};

}  // namespace console::terminal
