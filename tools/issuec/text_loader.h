// Loads a plain text of the issue: UTF-8 lines to code page 437 lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/issuec/source_error.h"

namespace issuec {

// Splits at LF (a CR before it is dropped) and converts each line; a final
// LF ends the last line and does not start another. A character the screen
// cannot show is a fault at line:column: with `faults`, each faulty line is
// recorded there (and loaded empty); without, the first is thrown.
std::vector<std::string> LoadTextLines(std::string_view utf8, std::vector<SourceError>* faults = nullptr);

}  // namespace issuec
