/*
 * Writes bytes to a file descriptor, and turns code page 437 text into UTF-8 on the way, 256 bytes
 * at a time through a stack buffer. The first write error is remembered for StandardOutputFailure,
 * as the text writer returns nothing.
 */
#include "console/fd_output.h"

#include <unistd.h>

#include <cerrno>

#include "console/cp437.h"

namespace console {

namespace {
int standardOutputFailure = 0;
}  // namespace

int WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(fd, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // No progress and no errno: trying again could loop forever, so it counts as a full device.
    if (written == 0) return ENOSPC;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return 0;
}

int StandardOutputFailure() { return standardOutputFailure; }

std::size_t StandardOutputText(const std::uint8_t* bytes, std::size_t count, char* out) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    // Dropped so that a DOS CR LF comes out as a lone LF.
    if (byte == 0x0D) continue;
    if (byte == 0x0A || byte == 0x09) {
      out[used++] = static_cast<char>(byte);
      continue;
    }
    used += Cp437ToUtf8(byte, out + used);
  }
  return used;
}

void WriteStandardOutputText(int fd, const std::uint8_t* bytes, std::size_t count) {
  constexpr std::size_t kPiece = 256;
  char text[3 * kPiece];  // at most 3 bytes of UTF-8 per byte in
  while (count > 0) {
    const std::size_t piece = count < kPiece ? count : kPiece;
    const int failure = WriteAll(fd, text, StandardOutputText(bytes, piece, text));
    // Later pieces are still tried, but the first errno is the one kept.
    if (failure != 0 && standardOutputFailure == 0) standardOutputFailure = failure;
    bytes += piece;
    count -= piece;
  }
}

}  // namespace console
