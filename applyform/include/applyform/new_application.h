// Opening WEXLNET.APP for a new application without losing the last one.
// Only a regular file, or a name that does not exist yet, is opened; never
// through a symbolic link, and never in a way that could block (a FIFO, a
// device). The open file is locked, so that a second form in the same
// directory stops at once instead of mixing its blocks in; then a
// non-empty old application is kept as WEXLNET.BAK; only then is the file
// emptied, through the open descriptor and never through the name again.
#pragma once

#include "applyform/file_fault.h"

namespace applyform {

// The backup is written under this name and renamed over WEXLNET.BAK once
// whole, so an older backup is only ever replaced by a complete one.
inline constexpr const char* kBackupTemporaryName = "WEXLNET.$$$";

// The form writes 1,120 bytes at most; a WEXLNET.APP larger than this is
// refused, never backed up or emptied.
inline constexpr long long kLargestApplication = 64 * 1024;

struct NewApplication {
  int fd = -1;  // open for writing, locked and empty; -1 with a fault
  FileFault fault;
};

NewApplication OpenNewApplication();

}  // namespace applyform
