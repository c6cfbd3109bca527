#include "bench/byte_counter.h"

#include <gtest/gtest.h>

#include <memory>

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

// What the benchmark's figures rest on: the renderer sends a frame in one
// write, nothing for a frame that changed nothing, and a changed cell as a
// few bytes, not the screen again.
TEST(ByteCounter, CountsOneWriteAFrameAndOnlyWhatChanged) {
  ByteCounter counter;
  auto renderer = std::make_unique<console::terminal::Renderer>(counter, console::terminal::ColourMode::Palette256);
  auto display = std::make_unique<console::Display>();
  display->dac = console::DefaultDac();
  renderer->Frame(*display);
  EXPECT_EQ(counter.writes(), 1u);
  EXPECT_GT(counter.bytes(), 0u);

  counter.Reset();
  renderer->Frame(*display);  // nothing changed: nothing sent
  EXPECT_EQ(counter.writes(), 0u);
  EXPECT_EQ(counter.bytes(), 0u);

  display->At(3, 4).character = 'A';
  renderer->Frame(*display);
  EXPECT_EQ(counter.writes(), 1u);
  // Synchronized output (16), a move (about 6), the pen (under 20), the glyph.
  EXPECT_LT(counter.bytes(), 48u);
}

}  // namespace
