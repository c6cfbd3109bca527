// With no terminal, SIGPIPE from the program's own write to a standard
// output no one reads must not end it on the spot: the write fails with
// EPIPE instead, and the end decides (see WriteEndLines). The signal sent
// by another process still ends the program.
#pragma once

namespace console {

void LetOwnBrokenPipeFail();

}  // namespace console
