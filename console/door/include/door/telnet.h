// The telnet layer of a socket the board hands over: the caller's
// terminal sends keys between telnet commands, and every data byte FFh
// (IAC) must travel doubled. Pure: bytes in, bytes out, with state kept
// between reads so that a command or a line end split across two reads
// is still seen whole.
#pragma once

#include <cstddef>
#include <cstdint>

namespace door {

inline constexpr std::uint8_t kIac = 0xFF;

// The data bytes of what the caller's telnet sent: IAC commands, option
// negotiations (WILL, WONT, DO, DONT) and subnegotiations (a window size
// among them, kept for TakeWindowSize) are taken out, IAC IAC is one FFh,
// IAC BRK and IAC IP (a telnet's Break and interrupt keys) are Ctrl-C, and
// CR LF or CR NUL is one CR (the Enter key).
class TelnetInput {
 public:
  // Writes the data bytes of `count` bytes to `out` (room for `count`);
  // returns how many.
  std::size_t Feed(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out);

  // The caller's window size from the last NAWS subnegotiation fed, once:
  // false when none came since the last call.
  bool TakeWindowSize(int& columns, int& rows);

 private:
  enum class State : std::uint8_t { Data, Command, Option, Sub, SubCommand };
  void SubnegotiationByte(std::uint8_t byte);
  void EndSubnegotiation();

  State state_ = State::Data;
  // The subnegotiation under way: its option and the first of its bytes.
  std::uint8_t subBytes_[5] = {};
  int subCount_ = 0;
  int columns_ = 0, rows_ = 0;
  bool sizeTaken_ = true;
  bool afterCr_ = false;  // the last data byte was CR: an LF or NUL after it goes
};

// `count` data bytes for the socket with each FFh doubled; `out` has room
// for twice `count`. Returns how many bytes it holds.
std::size_t EscapeTelnetData(const char* bytes, std::size_t count, char* out);

}  // namespace door
