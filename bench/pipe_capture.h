// A pipe a library writes its terminal output into, drained without
// blocking after each frame (room for the largest frame, so a write
// never waits on a full pipe).
#pragma once

#include <cstdint>
#include <string>

#include "terminal/byte_sink.h"

namespace bench {

class PipeCapture;

// Our renderer's sink in the timed runs: each frame one real write() into
// a pipe, as the peers' output goes through theirs, drained after it.
class PipeSink final : public console::terminal::ByteSink {
 public:
  explicit PipeSink(PipeCapture& pipe) : pipe_(pipe) {}
  void Write(const char* bytes, std::size_t count) override;

 private:
  PipeCapture& pipe_;
};

class PipeCapture {
 public:
  PipeCapture();
  ~PipeCapture();
  PipeCapture(const PipeCapture&) = delete;
  PipeCapture& operator=(const PipeCapture&) = delete;

  bool ok() const { return read_ >= 0; }
  int writeFd() const { return write_; }
  std::uint64_t Drain(std::string* capture);

 private:
  int read_ = -1, write_ = -1;
};

}  // namespace bench
