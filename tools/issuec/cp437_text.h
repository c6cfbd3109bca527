// UTF-8 source text to code page 437 bytes, printable characters only.
#pragma once

#include <string>
#include <string_view>

namespace issuec {

// Converts one line of UTF-8. Throws SourceError at `line` and the 1-based
// column (in characters) of the first byte sequence that is not UTF-8, not
// in code page 437, or a control character.
std::string Cp437FromUtf8(std::string_view utf8, int line);

}  // namespace issuec
