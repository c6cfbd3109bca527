// A pipe a library writes its terminal output into, drained without
// blocking after each frame (room for the largest frame, so a write
// never waits on a full pipe).
#pragma once

#include <cstdint>
#include <string>

namespace bench {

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
