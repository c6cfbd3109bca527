// The issue read line by line, for a screen reader or a terminal that
// cannot draw: the menus as numbered lists, an entry opened by its number
// or name and printed as text, paged on a terminal, and the farewell at
// the end. Only printable text, line ends and the prompts go out: no
// cursor movement, no colour.
#pragma once

#include "issue_format/issue_image.h"

namespace reader::plain {

struct LinearOptions {
  int inputFd = 0;
  int outputFd = 1;
  // Lines a page holds, the prompt's included, where the output terminal
  // does not tell its height; 0: no paging (the output is no terminal).
  int pageLines = 0;
  // The user's $PAGER for the entries; null or empty: the built-in pages.
  const char* pager = nullptr;
  // The input is no terminal, so the answers are not echoed: the reader
  // writes them after their prompts, for a transcript that reads whole.
  bool echoAnswers = false;
};

// Runs to a quit (q, or the end of input) and returns the exit status: 0,
// or 1 when the output failed (a closed pipe ends the program as SIGPIPE).
int RunLinearReader(const IssueImage& image, const LinearOptions& options);

}  // namespace reader::plain
