// The reader's main line: start-up, then the menu key loop until Quit.
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"

namespace reader {

// The reader on the issue built into the program. Ends through QuitReader
// or the platform's break handling; never returns.
[[noreturn]] void RunReader(console::Pc& pc);

// The built-in issue's farewell (QuitReader): how a door session whose
// time ran out ends.
[[noreturn]] void QuitBuiltInReader(console::Pc& pc);

// The same on any issue image that keeps the image's rules.
[[noreturn]] void RunReaderOn(console::Pc& pc, const IssueImage& image);

// Leaving the reader: clears the screen, prints the farewell message to
// standard output, shows the normal cursor and ends the program with exit
// code 0.
[[noreturn]] void QuitReader(console::Pc& pc, const IssueImage& image);

}  // namespace reader
