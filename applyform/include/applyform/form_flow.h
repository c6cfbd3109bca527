// The whole run of the application form.
#pragma once

#include "console/pc.h"

namespace applyform {

// Creates WEXLNET.APP, fades in the form, asks the fifteen questions, closes
// the file, waits under the key prompt, fades out and leaves the closing
// instructions. Ends with exit code 0 (or 255 on a break, or a file error's number).
void RunForm(console::Pc& pc);

// How a door session whose time ran out ends the form: the answers in
// whole blocks stay in the file, as at a break; a line under the form
// says why it ended; exit code 255.
[[noreturn]] void EndFormOnTimeUp(console::Pc& pc);

}  // namespace applyform
