// Key scripts as written on a command line: C-style escapes for the DOS key
// bytes ("\r" Enter, "\x1b" Esc, "\x00\x50" Down).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace screenshot {

// The bytes, or nothing for a malformed escape. Escapes: \r \n \t \e \a \b
// \\ \0 \xHH (one or two hex digits).
std::optional<std::string> DecodeKeyScript(std::string_view text);

}  // namespace screenshot
