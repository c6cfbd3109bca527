#include "door/drop_file.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace door {
namespace {

// Enough lines for DOOR.SYS's last field read (the alias on line 36).
constexpr std::size_t kMostLines = 64;

// Numbers are 1-based, as in the error reports: number 1 reads line[0], and number must be 1 to
// 64. Lines beyond count are empty views, which ReadNumber rejects.
struct Lines {
  std::array<std::string_view, kMostLines> line{};
  std::size_t count = 0;
  std::string_view operator[](int number) const { return line[static_cast<std::size_t>(number - 1)]; }
};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// Lines ended by LF or CR LF (a DOS board's), trimmed; a last line
// without its end counts.
Lines SplitLines(std::string_view text) {
  Lines lines;
  // Text ending in LF leaves nothing over, so no empty line is added: a "1", CR LF, "5", CR LF
  // gives two lines. Lines past the 64th are ignored.
  while (!text.empty() && lines.count < kMostLines) {
    const std::size_t end = text.find('\n');
    lines.line[lines.count++] = Trimmed(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// from_chars takes no leading space or plus sign and reports overflow; at == end also refuses
// trailing characters, so "38400" passes and "38400 bps" does not.
bool ReadNumber(std::string_view text, long& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "COM0:" to "COM99:", as DOOR.SYS begins.
bool IsComPort(std::string_view text) {
  // The shortest form, "COM1:", has 5 characters. Below, size - 4 leaves just the digits: for
  // "COM12:" that is 2 characters from index 3, "12".
  if (text.size() < 5 || !EqualsIgnoringCase(text.substr(0, 3), "com") || text.back() != ':') return false;
  long port = 0;
  return ReadNumber(text.substr(3, text.size() - 4), port) && port >= 0;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(SplitLines(text)) {}

  DropFileResult Parse() {
    if (lines_.count == 0) return Fail(0, "empty");
    if (IsComPort(lines_[1])) return ParseDoorSys();
    return ParseDoor32();
  }

 private:
  DropFileResult Fail(int line, std::string_view error) {
    DropFileResult result;
    result.line = line;
    result.error = error;
    return result;
  }

  bool Have(int lines) const { return lines_.count >= static_cast<std::size_t>(lines); }

  // A whole number in [low, high] on `line`, or false with error_ set.
  bool Number(int line, long low, long high, std::string_view what, long& value) {
    if (!ReadNumber(lines_[line], value)) {
      error_ = what;
      errorLine_ = line;
      return false;
    }
    if (value < low || value > high) {
      error_ = what;
      errorLine_ = line;
      return false;
    }
    return true;
  }

  DropFileResult ParseDoor32() {
    DropFile fields;
    fields.kind = DropFileKind::Door32;
    long commType = 0, handle = 0, baud = 0, minutes = 0, emulation = 0, node = 0;
    if (!Number(1, 0, 2, "comm type: not 0 (local), 1 (serial) or 2 (telnet), nor a DOOR.SYS port (COM1:)", commType))
      return Fail(errorLine_, error_);
    if (!Have(11)) return Fail(static_cast<int>(lines_.count) + 1, "missing: DOOR32.SYS has 11 lines");
    // Negative values pass here, since a local session's handle goes unused; the sign matters only
    // for comm type 2, below.
    if (!Number(2, -2147483647L - 1, 2147483647L, "comm handle: not a number", handle)) return Fail(errorLine_, error_);
    if (!Number(3, 0, 2147483647L, "baud rate: not a number", baud)) return Fail(errorLine_, error_);
    if (!Number(9, 0, 1000000, "minutes left: not a number", minutes)) return Fail(errorLine_, error_);
    if (!Number(10, 0, 4, "emulation: not 0-4", emulation)) return Fail(errorLine_, error_);
    if (!Number(11, 0, 2147483647L, "node: not a number", node)) return Fail(errorLine_, error_);
    // These refusals follow the number checks, so a malformed field is reported before an
    // unsupported one.
    if (commType == 1) return Fail(1, "comm type 1 (serial): the door takes a local or a telnet connection");
    if (commType == 2 && handle < 0) return Fail(2, "comm handle: not an open socket");
    if (emulation == 0) return Fail(10, "emulation 0 (plain ASCII): the door needs an ANSI terminal");
    fields.connection = commType == 2 ? Connection::TelnetSocket : Connection::StandardStreams;
    fields.socketHandle = commType == 2 ? static_cast<int>(handle) : -1;
    fields.baud = baud;
    fields.minutesLeft = static_cast<int>(minutes);
    // At the limit of 1,000,000 minutes this is 60,000,000, which fits even a 32-bit long.
    fields.secondsLeft = minutes * 60;
    fields.node = static_cast<int>(node);
    fields.realName = lines_[6];
    fields.alias = lines_[7];
    return Done(fields);
  }

  DropFileResult ParseDoorSys() {
    constexpr int kAliasLine = 36;
    if (!Have(kAliasLine))
      return Fail(static_cast<int>(lines_.count) + 1, "missing: DOOR.SYS has 52 lines (the alias is on line 36)");
    DropFile fields;
    fields.kind = DropFileKind::DoorSys;
    long baud = 0, node = 0, seconds = 0, minutes = 0;
    if (!Number(2, 0, 2147483647L, "baud rate: not a number", baud)) return Fail(errorLine_, error_);
    if (!Number(4, 0, 2147483647L, "node: not a number", node)) return Fail(errorLine_, error_);
    if (!Number(18, 0, 60000000, "seconds left: not a number", seconds)) return Fail(errorLine_, error_);
    if (!Number(19, 0, 1000000, "minutes left: not a number", minutes)) return Fail(errorLine_, error_);
    const std::string_view graphics = lines_[20];
    if (EqualsIgnoringCase(graphics, "NG"))
      return Fail(20, "graphics NG (plain ASCII): the door needs an ANSI terminal");
    if (EqualsIgnoringCase(graphics, "7E"))
      return Fail(20, "graphics 7E (7-bit): the door needs an 8-bit ANSI terminal");
    if (!EqualsIgnoringCase(graphics, "GR") && !EqualsIgnoringCase(graphics, "RIP"))
      return Fail(20, "graphics mode: not GR, RIP, NG or 7E");
    // The board relays the caller through standard input and output,
    // whatever port it names.
    fields.connection = Connection::StandardStreams;
    fields.baud = baud;
    fields.node = static_cast<int>(node);
    fields.minutesLeft = static_cast<int>(minutes);
    // Seconds of 0 fall back on the minutes: 0 seconds and 45 minutes give 2700. Otherwise the
    // seconds win, whatever the minutes say.
    fields.secondsLeft = seconds > 0 ? seconds : minutes * 60;
    fields.realName = lines_[10];
    fields.alias = lines_[kAliasLine];
    return Done(fields);
  }

  static DropFileResult Done(const DropFile& fields) {
    DropFileResult result;
    result.ok = true;
    result.fields = fields;
    return result;
  }

  Lines lines_;
  // Set by Number just before it returns false, for its caller to hand to Fail.
  std::string_view error_;
  int errorLine_ = 0;
};

}  // namespace

DropFileResult ParseDropFile(std::string_view text) { return Parser(text).Parse(); }

}  // namespace door
