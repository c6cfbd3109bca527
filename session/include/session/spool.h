// Handing the form's WEXLNET.APP to the network's operator: moved whole
// into the spool directory under a name of its own (date, time, session),
// never over another application, readable by the spool's group only, and
// on disk before the applicant is told it arrived.
#pragma once

#include <string_view>

namespace session {

struct Spooled {
  enum class Kind { Moved, Nothing, Failed } kind = Kind::Nothing;
  char name[64] = {};  // the application's name in the spool, when Moved
  int errnoValue = 0;  // when Failed
};

// The application in the directory open as `sessionFd`, moved into
// `spoolDirectory`. Nothing when there is none or it is empty (the form
// was left before its first answer reached the disk).
Spooled SpoolApplication(int sessionFd, const char* spoolDirectory, std::string_view id, long long unixSeconds);

}  // namespace session
