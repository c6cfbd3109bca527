// Where a renderer's bytes go: glyphs, colours, cursor motion, erasing,
// scrolling, repeats and modes, read back from the bytes it sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "terminal/byte_sink.h"

namespace bench {

enum class SequenceKind { Text, Colour, Motion, Erase, Scroll, Repeat, Mode, Other };
inline constexpr int kSequenceKinds = 8;
const char* SequenceKindName(SequenceKind kind);

class SequenceBreakdown final : public console::terminal::ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override;
  std::uint64_t bytes(SequenceKind kind) const { return bytes_[static_cast<int>(kind)]; }
  std::string Summary() const;  // "text 1234, colour 56, ..."

 private:
  void Close(SequenceKind kind);

  std::array<std::uint64_t, kSequenceKinds> bytes_{};
  enum class State { Ground, Escape, Csi } state_ = State::Ground;
  std::size_t pending_ = 0;  // bytes of the sequence being read
  bool privateMode_ = false;
};

}  // namespace bench
