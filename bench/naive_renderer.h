// The renderer every diff is measured against: each frame homes the cursor
// and writes all 2,000 cells, changing colour only where it changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bench/shown_frame.h"
#include "terminal/byte_sink.h"

namespace bench {

class NaiveRenderer {
 public:
  NaiveRenderer(console::terminal::ByteSink& sink, ColourMode mode) : sink_(sink), mode_(mode) {}

  void Frame(const ShownFrame& frame, const console::Display& display);

 private:
  void Append(std::string_view text);
  void AppendNumber(unsigned value);

  console::terminal::ByteSink& sink_;
  ColourMode mode_;
  bool penKnown_ = false;
  ShownCell pen_{};
  int cursorVisible_ = -1;
  std::array<char, console::kCellCount * 48 + 64> buffer_{};
  std::size_t size_ = 0;
};

}  // namespace bench
