// Leaving the reader: a cleared screen with the farewell message on it.
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"

namespace reader {

// Clears the screen, prints the farewell message to standard output, shows
// the normal cursor and ends the program with exit code 0.
[[noreturn]] void QuitReader(console::Pc& pc, const IssueImage& image);

}  // namespace reader
