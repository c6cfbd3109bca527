// `issuec new DIR`: a complete new issue to draw and write over. Every file
// keeps every rule as it stands, so the issue checks, previews and builds
// at once; each placeholder says what it is and what limits it has.
#pragma once

#include <string>

namespace issuec {

// Writes the issue's files into `directory` (created if missing; refused,
// with `error` set, when it already holds files).
bool WriteNewIssue(const std::string& directory, std::string& error);

}  // namespace issuec
