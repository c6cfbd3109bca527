#include "bench/byte_counter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "terminal/renderer.h"

namespace {

using bench::ByteCounter;

TEST(ByteCounter, AddsUpEveryWrite) {
  ByteCounter counter;
  counter.Write("\x1b[H", 3);
  counter.Write("abc", 3);
  counter.Write("", 0);
  EXPECT_EQ(counter.bytes(), 6u);
  EXPECT_EQ(counter.writes(), 2u);
  counter.Reset();
  EXPECT_EQ(counter.bytes(), 0u);
}

// The counter behind the renderer sees exactly what a capturing sink sees.
class CapturingSink final : public console::terminal::ByteSink {
 public:
  void Write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  std::string text;
};

class TeeSink final : public console::terminal::ByteSink {
 public:
  TeeSink(ByteSink& a, ByteSink& b) : a_(a), b_(b) {}
  void Write(const char* bytes, std::size_t count) override {
    a_.Write(bytes, count);
    b_.Write(bytes, count);
  }

 private:
  ByteSink& a_;
  ByteSink& b_;
};

TEST(ByteCounter, CountsWhatTheRendererSends) {
  ByteCounter counter;
  CapturingSink capture;
  TeeSink tee(counter, capture);
  auto renderer = std::make_unique<console::terminal::Renderer>(tee, console::terminal::ColourMode::Palette256);
  auto display = std::make_unique<console::Display>();
  display->dac = console::DefaultDac();
  renderer->Frame(*display);
  const std::uint64_t first = counter.bytes();
  EXPECT_EQ(first, capture.text.size());
  EXPECT_GT(first, 0u);

  renderer->Frame(*display);  // nothing changed: nothing sent
  EXPECT_EQ(counter.bytes(), first);

  display->At(3, 4).character = 'A';
  renderer->Frame(*display);
  EXPECT_EQ(counter.bytes(), capture.text.size());
  EXPECT_GT(counter.bytes(), first);
  EXPECT_NE(capture.text.find('A', static_cast<std::size_t>(first)), std::string::npos);
}

}  // namespace
