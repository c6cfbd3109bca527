// Writing whole to a file descriptor: the terminal, or a redirected
// standard output.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

// Retries after a signal; gives up once the other end is gone, as there
// is then nothing to show the bytes on. Returns 0, or the errno of the
// failed write (ENOSPC for one that took nothing).
int WriteAll(int fd, const char* bytes, std::size_t count);

// Code page 437 text for a redirected standard output: UTF-8 glyphs, CR
// dropped, LF as "\n", Tab kept. Returns the bytes written (at most 3 per
// byte in).
std::size_t StandardOutputText(const std::uint8_t* bytes, std::size_t count, char* out);

// The program's DOS standard output as UTF-8 text (StandardOutputText),
// converted in pieces on the stack. The first failure is kept for the
// program's end: a lost farewell must not end with success.
void WriteStandardOutputText(int fd, const std::uint8_t* bytes, std::size_t count);

// The errno of the first failed write of WriteStandardOutputText, or 0.
int StandardOutputFailure();

}  // namespace console
