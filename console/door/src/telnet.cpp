#include "door/telnet.h"

namespace door {
namespace {

constexpr std::uint8_t kSe = 240;    // end of a subnegotiation
constexpr std::uint8_t kSb = 250;    // start of one
constexpr std::uint8_t kWill = 251;  // WILL, WONT, DO and DONT are 251-254: an option follows
constexpr std::uint8_t kBreak = 243, kInterruptProcess = 244;
constexpr std::uint8_t kCr = 0x0D, kLf = 0x0A, kNul = 0x00;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kWindowSize = 31;  // NAWS

}  // namespace

std::size_t TelnetInput::Feed(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) {
  std::size_t written = 0;
  auto data = [&](std::uint8_t byte) {
    const bool lineEndTail = afterCr_ && (byte == kLf || byte == kNul);
    afterCr_ = byte == kCr;
    if (!lineEndTail) out[written++] = byte;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    switch (state_) {
      case State::Data:
        if (byte == kIac) {
          state_ = State::Command;
        } else {
          data(byte);
        }
        break;
      case State::Command:
        if (byte == kIac) {
          data(kIac);
          state_ = State::Data;
        } else if (byte >= kWill) {
          state_ = State::Option;
        } else if (byte == kSb) {
          state_ = State::Sub;
          subCount_ = 0;
        } else if (byte == kBreak || byte == kInterruptProcess) {
          data(kCtrlC);  // the caller's Break or interrupt key, as the PC's Ctrl-Break
          state_ = State::Data;
        } else {
          state_ = State::Data;  // NOP, AYT, GA and the like: nothing for the program
        }
        break;
      case State::Option: state_ = State::Data; break;
      case State::Sub:
        if (byte == kIac) {
          state_ = State::SubCommand;
        } else {
          SubnegotiationByte(byte);
        }
        break;
      case State::SubCommand:
        // IAC IAC inside is a data byte of the subnegotiation; IAC SE ends it.
        if (byte == kSe) {
          EndSubnegotiation();
          state_ = State::Data;
        } else {
          if (byte == kIac) SubnegotiationByte(byte);
          state_ = State::Sub;
        }
        break;
    }
  }
  return written;
}

void TelnetInput::SubnegotiationByte(std::uint8_t byte) {
  if (subCount_ < static_cast<int>(sizeof subBytes_)) subBytes_[subCount_] = byte;
  if (subCount_ <= static_cast<int>(sizeof subBytes_)) ++subCount_;  // one more marks it too long
}

void TelnetInput::EndSubnegotiation() {
  // NAWS: the option, then width and height, two bytes each, high first.
  if (subCount_ != 5 || subBytes_[0] != kWindowSize) return;
  columns_ = subBytes_[1] << 8 | subBytes_[2];
  rows_ = subBytes_[3] << 8 | subBytes_[4];
  sizeTaken_ = false;
}

bool TelnetInput::TakeWindowSize(int& columns, int& rows) {
  if (sizeTaken_) return false;
  sizeTaken_ = true;
  columns = columns_;
  rows = rows_;
  return true;
}

std::size_t EscapeTelnetData(const char* bytes, std::size_t count, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out[written++] = bytes[i];
    if (static_cast<std::uint8_t>(bytes[i]) == kIac) out[written++] = bytes[i];
  }
  return written;
}

}  // namespace door
