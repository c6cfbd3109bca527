// Loads a plain text of the issue: UTF-8 lines to code page 437 lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace issuec {

// Splits at LF (a CR before it is dropped) and converts each line; a final
// LF ends the last line and does not start another. Throws SourceError at
// line:column for a character the screen cannot show.
std::vector<std::string> LoadTextLines(std::string_view utf8);

}  // namespace issuec
