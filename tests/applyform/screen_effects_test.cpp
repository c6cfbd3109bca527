// The palette fade on the emulated DAC, the hidden cursor and the key sweep.
#include <gtest/gtest.h>

#include "applyform/screen_effects.h"
#include "applyform/text_window.h"
#include "form_harness.h"

namespace applyform_test {
namespace {

// Each test gets its own machine: the three members are built in declaration order, because pc_ is
// constructed on backend_ and window_ on pc_.
class EffectsTest : public ::testing::Test {
 protected:
  explicit EffectsTest(std::string_view keys = {}) : backend_(keys, {.inputStaysOpen = true}), pc_(backend_), window_(pc_) {
    pc_.SetTextMode();
  }
  // Goes through the VGA ports as a program would: the entry number to 0x3C8, then red, green and
  // blue in that order to 0x3C9. Components are six bits wide, 0 to 63.
  void SetDac(int entry, console::DacColour colour) {
    pc_.WritePort(0x3C8, static_cast<std::uint8_t>(entry));
    pc_.WritePort(0x3C9, colour.red);
    pc_.WritePort(0x3C9, colour.green);
    pc_.WritePort(0x3C9, colour.blue);
  }
  const console::Dac& dac() const { return pc_.display().dac; }

  console::ScriptedBackend backend_;
  console::Pc pc_;
  applyform::TextWindow window_;
};

// The expected colour after a number of passes. The comparison comes before the subtraction
// because a negative result cast to a byte would wrap: 1 after two passes must be 0, not 255.
console::DacColour Lowered(console::DacColour c, int passes) {
  auto down = [passes](std::uint8_t v) { return static_cast<std::uint8_t>(v > passes ? v - passes : 0); };
  return {down(c.red), down(c.green), down(c.blue)};
}

TEST_F(EffectsTest, EachPassLowersEveryNonzeroComponentByOne) {
  SetDac(200, {63, 1, 0});
  SetDac(255, {0, 0, 0});
  SetDac(17, {1, 1, 1});
  // A copy, since dac() returns a reference to the palette that the pass is about to change.
  const console::Dac start = dac();
  applyform::FadePass(pc_);
  for (int entry = 0; entry < 256; ++entry)
    ASSERT_EQ(dac()[entry], Lowered(start[entry], 1)) << "entry " << entry;
  // The pass above was the first, so the loop brings the total to 62.
  for (int pass = 2; pass <= 62; ++pass) applyform::FadePass(pc_);
  EXPECT_EQ(dac()[200], (console::DacColour{1, 0, 0})) << "63 is 1 after 62 passes";
  applyform::FadePass(pc_);
  EXPECT_EQ(dac()[200], (console::DacColour{0, 0, 0})) << "and 0 after the 63rd";
  EXPECT_EQ(dac()[63], (console::DacColour{0, 0, 0})) << "white is black after the 63rd";
  // One pass more than the brightest component needs, to show that zero stays zero.
  applyform::FadePass(pc_);
  for (int entry = 0; entry < 256; ++entry) ASSERT_EQ(dac()[entry], (console::DacColour{})) << "entry " << entry;
}

TEST_F(EffectsTest, FadeShowsOneStepPerFrameThenResetsTheMode) {
  std::vector<console::Dac> frames;
  backend_.onPresent = [&](const console::Display& d) { frames.push_back(d.dac); };
  // Text and a changed attribute give the mode reset at the end of the fade something to undo.
  window_.ShowText("visible");
  window_.SetCurrentAttribute(0x1E);
  applyform::PaletteFade(window_);
  backend_.onPresent = nullptr;

  // Each pass starts in its own retrace; the frame shown then holds the
  // palette of the passes before it.
  const console::Dac& original = console::DefaultDac();
  // The frames reduced to their pass counts, with repeats of the same palette in a row counted
  // once.
  std::vector<int> stepsSeen;
  for (const console::Dac& frame : frames) {
    // The smallest matching count wins, so a black palette reads as 63 and not 64. Frames after
    // the mode reset match 0 again, which is why only the first 64 steps are compared.
    for (int passes = 0; passes <= 64; ++passes) {
      bool match = true;
      for (int e = 0; e < 256 && match; ++e) match = frame[e] == Lowered(original[e], passes);
      if (match) {
        if (stepsSeen.empty() || stepsSeen.back() != passes) stepsSeen.push_back(passes);
        break;
      }
    }
  }
  ASSERT_GE(stepsSeen.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(stepsSeen[static_cast<std::size_t>(i)], i) << "frame step " << i;
  // 64 retraces of a 70 Hz display, one pass each: about 0.914 s on the
  // virtual clock, not a frame more (a pass that waited two retraces would double it).
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(backend_.Now() - backend_.start());
  // In whole milliseconds the bounds are 900 and 915.
  EXPECT_GE(elapsed.count(), 63 * 1000 / 70);
  EXPECT_LE(elapsed.count(), 64 * 1000 / 70 + 1);

  EXPECT_EQ(dac(), console::DefaultDac());
  EXPECT_EQ(RowText(pc_.display(), 1, 1, 7), "       ");
  EXPECT_EQ(window_.CursorColumn(), 1);
  EXPECT_EQ(window_.CursorRow(), 1);
  EXPECT_EQ(window_.CurrentAttribute(), window_.StartupAttribute());
  EXPECT_FALSE(console::CursorHidden(pc_.display().cursorShape));
}

class KeyAlreadyWaiting : public EffectsTest {
 protected:
  // The key is queued before the test body runs, so the sweep finds it at its start.
  KeyAlreadyWaiting() : EffectsTest("q") {}
};

TEST_F(KeyAlreadyWaiting, SweepHidesTheCursorDrawsNothingAndLeavesTheKey) {
  const console::Display before = pc_.display();
  applyform::KeySweep(window_);
  EXPECT_EQ(pc_.display().cursorShape, 0x2607);
  EXPECT_EQ(pc_.display().cells, before.cells);
  ASSERT_TRUE(window_.KeyWaiting());
  EXPECT_EQ(pc_.ReadKeyNoEcho(), 'q');
}

TEST_F(EffectsTest, SweepLightsEachLetterInTurnAndEndsDarkAfterAKey) {
  constexpr int kRow = 24;
  const std::string prompt = "Press any key to continue";
  std::vector<int> litColumns;  // the light green letter of each frame, 0 for none
  bool keySent = false;
  backend_.onPresent = [&](const console::Display& d) {
    // Frames without the complete prompt are not judged.
    if (RowText(d, kRow, 37, 25) != prompt) return;
    int lit = 0;
    for (int column = 37; column <= 61; ++column) {
      const console::Attribute a = CellAt(d, column, kRow).attribute;
      if (a == 0x0A) {
        EXPECT_EQ(lit, 0) << "two letters lit at once";
        lit = column;
      } else {
        EXPECT_EQ(a, 0x08) << "column " << column;
      }
    }
    litColumns.push_back(lit);
    // A key pressed while the sixth letter is lit ends the sweep once it is done.
    if (lit == 43 && !keySent) {
      // Several frames may show this letter lit; keySent lets only the first of them queue a key.
      backend_.AddKeys("k");
      keySent = true;
    }
  };
  applyform::KeySweep(window_);
  backend_.onPresent = nullptr;

  std::vector<int> letters;
  // Dark frames and repeats are dropped, but a second sweep would still show up as another 37.
  for (int lit : litColumns)
    if (lit != 0 && (letters.empty() || letters.back() != lit)) letters.push_back(lit);
  // The prompt fills columns 37 to 61; its blanks are at 42, 46, 50 and 53, which leaves 21
  // letters.
  const std::vector<int> expected = {37, 38, 39, 40, 41, 43, 44, 45, 47, 48, 49,
                                     51, 52, 54, 55, 56, 57, 58, 59, 60, 61};
  EXPECT_EQ(letters, expected) << "one sweep, every letter once, the blanks skipped";
  for (int column = 37; column <= 61; ++column)
    EXPECT_EQ(CellAt(pc_.display(), column, kRow).attribute, 0x08) << "column " << column;
  EXPECT_EQ(window_.CurrentAttribute(), 0x08);
  EXPECT_EQ(pc_.display().cursorShape, 0x2607);
  // The sweep only notices the key; it must still be there for the next read.
  ASSERT_TRUE(window_.KeyWaiting());
  EXPECT_EQ(pc_.ReadKeyNoEcho(), 'k');
}

}  // namespace
}  // namespace applyform_test
