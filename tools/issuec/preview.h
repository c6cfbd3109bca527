// `issuec preview DIR [ENTRY]`: the reader's own code on the issue in DIR,
// compiled in memory, in the terminal. When a source is saved it checks the
// issue again and redraws in place, where the user was; faults are shown on
// the screen until they are mended.
#pragma once

#include <string>

namespace issuec {

// ENTRY: empty for the title, else an entry's number (1-13) or name. Returns
// the exit status: the reader's, or 2 for an entry the issue does not have.
int Preview(const std::string& directory, const std::string& entry);

}  // namespace issuec
