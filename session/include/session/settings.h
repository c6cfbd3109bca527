// The service's settings: where sessions, the spool and the slot locks
// live, and the limits. One file of `name = value` lines holds them all;
// every setting has a default, so a missing file means the defaults.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace session {

inline constexpr std::size_t kPathSize = 256;

struct Path {
  std::array<char, kPathSize> text{};
  const char* c_str() const { return text.data(); }
  std::string_view view() const { return text.data(); }
  bool Set(std::string_view value);  // false: too long
};

struct Settings {
  Path sessionsDirectory;  // one private directory a session, inside it
  Path spoolDirectory;     // where applications are handed to the operator
  Path slotsDirectory;     // lock files that count the live sessions
  long idleSeconds = 5 * 60;
  long sessionSeconds = 2 * 60 * 60;
  long perAddress = 4;
  long inAll = 1000;

  Settings();
};

struct SettingsError {
  int line = 0;                // 0: no error
  std::string_view what = {};  // never quotes the file: it may not be ours
  explicit operator bool() const { return line != 0; }
};

// Reads `text` over `settings`; names it does not know, bad values and
// repeated names are errors. Names only the set-up command reads
// (account, operator_group, session_program) are accepted and skipped.
SettingsError ParseSettings(std::string_view text, Settings& settings);

// "300", "90s", "5m", "2h": seconds; -1 when it is none of those or not
// positive.
long ParseDuration(std::string_view text);

}  // namespace session
