// One SSH session from start to end: the request judged, the limits on
// concurrent sessions, the session's own directory, the program relayed,
// the form's application spooled, the directory removed, and the line that
// tells the client how it ended. Returns the exit status.
#pragma once

namespace session {

// Exit statuses besides the program's own.
inline constexpr int kNotServed = 1;       // no terminal, or not an SSH session
inline constexpr int kRefused = 2;         // a command or option it does not serve
inline constexpr int kUnavailable = 69;    // its directories cannot be used
inline constexpr int kTooMany = 75;        // the limit of sessions reached: try later
inline constexpr int kBadSettings = 78;    // the settings file is wrong
inline constexpr int kLimitReached = 124;  // ended by the idle or the session limit

int RunSession(int argc, char** argv);

}  // namespace session
