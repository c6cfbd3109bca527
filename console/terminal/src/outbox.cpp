#include "terminal/outbox.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace console::terminal {

std::size_t Outbox::Take(const char* bytes, std::size_t count) {
  const std::size_t before = count;
  if (escape_ == nullptr) {
    const std::size_t part = std::min(count, buffer_.size() - end_);
    std::copy_n(bytes, part, buffer_.data() + end_);
    end_ += part;
    return part;
  }
  // Each byte may become two: taken in halves of the room left.
  while (count > 0 && buffer_.size() - end_ >= 2) {
    const std::size_t part = std::min(count, (buffer_.size() - end_) / 2);
    end_ += escape_(bytes, part, buffer_.data() + end_);
    bytes += part;
    count -= part;
  }
  return before - count;
}

void Outbox::Write(const char* bytes, std::size_t count) {
  frame_ = bytes;
  frameStart_ = end_;
  Take(bytes, count);
  frameEnd_ = end_;
}

std::size_t Outbox::Add(const char* bytes, std::size_t count) { return Take(bytes, count); }

void Outbox::Sent(std::size_t count) {
  start_ += count;
  if (start_ == end_) Drop();
}

void Outbox::Drop() {
  start_ = end_ = 0;
  frame_ = nullptr;
}

std::size_t Outbox::Place(std::size_t fromRaw, std::size_t fromPlace, std::size_t rawOffset) const {
  std::size_t place = fromPlace + (rawOffset - fromRaw);
  if (escape_ == nullptr) return place;
  // What escaping added between the two bytes.
  char escaped[2 * 256];
  for (std::size_t done = fromRaw; done < rawOffset;) {
    const std::size_t part = std::min<std::size_t>(rawOffset - done, 256);
    place += escape_(frame_ + done, part, escaped) - part;
    done += part;
  }
  return place;
}

bool Outbox::CutStaleRows(Renderer& renderer) {
  if (frame_ == nullptr) return false;
  const Renderer::RowStart* rows = renderer.lastFrameRows();
  // The rows' starts in the buffer, in one walk over the frame.
  std::size_t raw = 0, place = frameStart_;
  for (int n = 0; n < renderer.lastFrameRowCount(); ++n) {
    place = Place(raw, place, rows[n].offset);
    raw = rows[n].offset;
    if (place < start_ || place >= frameEnd_) continue;  // gone out already, or never taken
    // The frame's end takes the place of its rows cut; what was added
    // after the frame stays behind it.
    const std::string_view end = renderer.CutFrameEnd();
    const std::size_t after = end_ - frameEnd_;
    if (place + end.size() + after > buffer_.size()) return false;
    std::memmove(buffer_.data() + place + end.size(), buffer_.data() + frameEnd_, after);
    std::copy(end.begin(), end.end(), buffer_.data() + place);
    end_ = place + end.size() + after;
    frame_ = nullptr;
    renderer.CutLastFrame(rows[n].offset);
    return true;
  }
  return false;
}

}  // namespace console::terminal
