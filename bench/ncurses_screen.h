// An ncurses screen (newterm) writing into a counted pipe, as both ncurses
// references use it: the size from the environment (a pipe has none),
// colours started, and the set-up drained so that it is no frame.
#pragma once

#include <cstdint>
#include <string>

#include "bench/pipe_capture.h"
#include "terminal/byte_sink.h"

struct screen;

namespace bench {

// Where a frame leaves the cursor.
struct PeerCursor {
  bool visible = false;
  int row = 0, column = 0;
};

class NcursesScreen {
 public:
  NcursesScreen(const char* term, int rows, int columns);
  ~NcursesScreen();
  NcursesScreen(const NcursesScreen&) = delete;
  NcursesScreen& operator=(const NcursesScreen&) = delete;

  bool ok() const { return screen_ != nullptr; }
  void MakeCurrent();  // set_term
  void Flush();        // what refresh wrote, into the pipe
  // A frame's end: the cursor (shown or hidden only when that changed),
  // refresh, Flush.
  void EndFrame(const PeerCursor& cursor);
  // Bytes written since the last Drain, appended to `capture` and shown to
  // `tap` when given.
  std::uint64_t Drain(std::string* capture, console::terminal::ByteSink* tap = nullptr);

 private:
  PipeCapture pipe_;
  screen* screen_ = nullptr;
  void* out_ = nullptr;  // FILE*
  void* in_ = nullptr;   // FILE*
  int shownCursor_ = -1;
};

}  // namespace bench
