// The user's own pager ($PAGER, as man and git run it): the command line
// is the user's, given to /bin/sh; the entry's text goes to it through a
// pipe on its standard input, never through its arguments.
#pragma once

#include "reader_plain/text_output.h"

namespace reader::plain {

enum class PagerEnd { Shown, CouldNotRun };

// Runs `command`, hands it what `write` writes, and waits for it to end.
// Ctrl-C and Ctrl-\ belong to the pager meanwhile. CouldNotRun when there
// was no process or the shell found no such command (status 126 or 127),
// so that the caller can show the text itself.
PagerEnd ShowThroughPager(const char* command, void (*write)(TextOutput& out, const void* context),
                          const void* context);

}  // namespace reader::plain
