/*
 * Takes a library's output through a pipe and counts it back out: bytes go in at the write end,
 * and Drain then empties the read end, keeping a copy when given a string.
 */
#include "bench/pipe_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include "bench/peer.h"
#include "console/fd_output.h"
#include "terminal/colour.h"

namespace bench {

PipeCapture::PipeCapture() {
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  // Only the read end is non-blocking. This object keeps the write end open, so an empty pipe
  // never reads as end of file; a blocking read would hang Drain there.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  read_ = fds[0];
  write_ = fds[1];
}

PipeCapture::~PipeCapture() {
  if (read_ >= 0) close(read_);
  if (write_ >= 0) close(write_);
}

std::uint64_t PipeCapture::Drain(std::string* capture) {
  std::uint64_t total = 0;
  char chunk[65536];
  for (;;) {
    const ssize_t got = read(read_, chunk, sizeof chunk);
    if (got <= 0) break;
    total += static_cast<std::uint64_t>(got);
    if (capture != nullptr) capture->append(chunk, static_cast<std::size_t>(got));
  }
  return total;
}

void PipeSink::Write(const char* bytes, std::size_t count) {
  // The pipe holds the largest frame: the write never waits, never cuts.
  console::WriteAll(pipe_.writeFd(), bytes, count);
}

std::uint32_t LibraryColour(ColourMode mode, std::uint32_t code) {
  if (mode == ColourMode::Ansi16) return static_cast<std::uint32_t>(console::terminal::PcToAnsi(static_cast<int>(code)));
  return code;
}

}  // namespace bench
