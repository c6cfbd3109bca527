// Keeps a copy of every frame a program presents, so that all renderers are
// fed the identical sequence. Fed from a scripted backend's onPresent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/cell.h"

namespace bench {

class FrameRecorder {
 public:
  explicit FrameRecorder(std::size_t frameCapacity);

  void Record(const console::Display& display);

  // Frames that differ from the one before them (a wait point with nothing
  // new to show is no frame for any terminal).
  const std::vector<console::Display>& frames() const { return frames_; }
  bool overflowed() const { return overflowed_; }
  // Allocation counts seen at the first and the last recorded frame.
  std::uint64_t allocationsAtFirstFrame() const { return allocationsAtFirst_; }
  std::uint64_t allocationsAtLastFrame() const { return allocationsAtLast_; }

 private:
  std::vector<console::Display> frames_;
  bool overflowed_ = false;
  std::uint64_t allocationsAtFirst_ = 0, allocationsAtLast_ = 0;
};

}  // namespace bench
