// The reader's main line: start-up, then the menu key loop until Quit.
#pragma once

#include "console/pc.h"
#include "issue_format/issue_image.h"
#include "reader/reader_state.h"

namespace reader {

// The reader on the issue built into the program. Ends through QuitReader
// or the platform's break handling; never returns.
[[noreturn]] void RunReader(console::Pc& pc);

// Told where the reader stands: after start-up and after each key, with
// `viewing` 0, and as the viewer opens, with the entry it shows (1-13); the
// web edition's addresses follow it.
using ReaderWatcher = void (*)(ReaderState state, int viewing);

// The same on any issue image that keeps the image's rules.
[[noreturn]] void RunReaderOn(console::Pc& pc, const IssueImage& image, ReaderWatcher watcher = nullptr);

// The built-in issue's farewell (QuitReader): how a door session whose
// time ran out ends.
[[noreturn]] void QuitBuiltInReader(console::Pc& pc);

// Leaving the reader: clears the screen, prints the farewell message to
// standard output, shows the normal cursor and ends the program with exit
// code 0.
[[noreturn]] void QuitReader(console::Pc& pc, const IssueImage& image);

}  // namespace reader
