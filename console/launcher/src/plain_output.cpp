/*
 * Fills a PlainLine byte by byte through Put, and sends an errno's reason to standard error as one
 * such line.
 */
#include "plain_output.h"

#include <unistd.h>

#include <cstring>

#include "console/fd_output.h"

namespace console {

PlainLine& PlainLine::operator<<(std::string_view text) {
  for (char c : text) Put(c);
  return *this;
}

PlainLine& PlainLine::Shown(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass unchanged, so UTF-8 letters stay whole; as a signed char they would
    // compare below 0x20.
    Put(byte < 0x20 || byte == 0x7F ? '?' : c);
  }
  return *this;
}

void WriteErrnoLine(std::string_view programName, std::string_view what, int errnoValue) {
  PlainLine line;
  line << programName << ": " << what << ": " << std::strerror(errnoValue);
  const std::string_view text = line.Ended();
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

}  // namespace console
