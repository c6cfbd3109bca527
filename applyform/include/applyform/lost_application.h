// A write the system took can still leave no application: the file was
// unlinked (its directory removed, `rm WEXLNET.APP`) or its name now holds
// another file. Either is a failure, never a finished form.
#pragma once

#include "applyform/file_fault.h"

namespace applyform {

// No fault while `fd` is still a file with a name; with `byName`, also
// while WEXLNET.APP is that very file.
FileFault LostApplication(int fd, bool byName);

}  // namespace applyform
