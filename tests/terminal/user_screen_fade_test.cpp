// The fade of the user's screen as a policy, in-process: its output goes
// to a string, the terminal's replies are pushed in.
#include "user_screen_fade.h"

#include <gtest/gtest.h>

#include <string>

#include "user_colour_fixtures.h"

namespace console::terminal {
namespace {

// Take hands over the text and leaves it empty, so each comparison sees only the bytes written
// since the previous Take. Reading `text` directly leaves it in place, which is enough where
// nothing may have been written.
struct Output : ByteSink {
  void Write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  std::string Take() { return std::exchange(text, {}); }
  std::string text;
};

using fixtures::FadedDac;
using fixtures::Theme;

// Expected bytes come from FormatColourSets itself, so the tests check which colours are sent and
// when, not how a set is spelled. The formatter's returned length bounds the string.
std::string Sets(const UserColours& colours) {
  char text[kColourSetsSize];
  return std::string(text, FormatColourSets(colours, text, sizeof text));
}

// Slots count from 0, so the default of -1 matches none and every colour is reported.
void ReportAll(UserScreenFade& fade, int except = -1) {
  const UserColours theme = Theme();
  for (int slot = 0; slot < kUserColourCount; ++slot)
    if (slot != except) fade.Report({slot, theme[static_cast<std::size_t>(slot)]});
}

// Spaces in 07h under the default DAC. The tests then change one thing at a time, either the DAC
// or a single cell, so a different answer from FadeFrame has one cause.
Display Blank() {
  Display display;
  display.cells.fill(Cell{0x20, 0x07});
  display.dac = DefaultDac();
  return display;
}

TEST(UserScreenFade, ATerminalThatMayNotBeAskedGetsNoQueryAndNoFade) {
  Output out;
  UserScreenFade fade;
  EXPECT_FALSE(fade.Ask(false, out));
  EXPECT_EQ(out.text, "");
  EXPECT_FALSE(fade.Asked());
  EXPECT_FALSE(fade.FadeFrame(Blank(), out));
  EXPECT_EQ(fade.Restore(), nullptr);
}

TEST(UserScreenFade, AllColoursReportedAndABlankFirstFrameDarkenTheUsersScreenAsTheDacFades) {
  Output out;
  UserScreenFade fade;
  ASSERT_TRUE(fade.Ask(true, out));
  EXPECT_EQ(out.Take(), std::string(ColourQueries()) + "\x1b[c"  /* then Device Attributes */);
  ReportAll(fade);
  ASSERT_TRUE(fade.AllReported());
  // Settle takes whether the first frame is blank and decides the fade from the replies received
  // so far, so the reports have to come before it.
  ASSERT_TRUE(fade.Settle(true));
  ASSERT_NE(fade.Restore(), nullptr);
  EXPECT_EQ(std::string(fade.Restore(), fade.RestoreLength()), Sets(Theme()));

  Display frame = Blank();
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), "") << "the default palette shows the user's colours as they are";
  frame.dac = FadedDac(20);
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), Sets(FadedColours(Theme(), frame.dac)));
  // The frame is passed again unchanged: FadeFrame still returns true, because the fade goes on
  // even when there is nothing to send.
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), "") << "an unchanged DAC sends nothing";
  fade.Resent();  // back from a suspend: the terminal shows the user's colours again
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), Sets(FadedColours(Theme(), frame.dac)));

  frame.At(3, 4) = Cell{'x', 0x07};  // the program shows something: the fade is over
  // One visible cell is enough: FadeFrame itself ends the fade, without a call to End, and sends
  // nothing even though the DAC is still faded.
  EXPECT_FALSE(fade.FadeFrame(frame, out));
  EXPECT_FALSE(fade.Fading());
  EXPECT_EQ(out.Take(), "");
  EXPECT_NE(fade.Restore(), nullptr) << "the colours still come back on the way out";
}

TEST(UserScreenFade, NoFadeOfTheUsersScreenUnlessEveryColourCameAndTheFirstFrameIsBlank) {
  // Without the fade the restore is still made when the palette came (for
  // the palette mode): the colours that came, and only those.
  const UserColours theme = Theme();
  char text[kColourSetsSize];
  // The count of 16 limits the text to the palette, slots 0 to 15, and so leaves out the
  // background.
  const std::string paletteOnly(text, FormatColourSets(theme, 16, text, sizeof text));
  struct Case {
    const char* what;
    int missing;  // slot not reported, or -1
    bool blankFirst;
    std::string restore;  // empty: none
  };
  // Slot 7 belongs to the palette, so without it there is no restore at all. Without the
  // background the palette is whole and its 16 colours are restored. In the last case every colour
  // came, and only the drawn first frame prevents the fade.
  for (const Case& c : {Case{"one colour missing", 7, true, ""},
                        Case{"background missing", kBackgroundSlot, true, paletteOnly},
                        Case{"first frame draws", -1, false, Sets(theme)}}) {
    Output out;
    UserScreenFade fade;
    ASSERT_TRUE(fade.Ask(true, out));
    ReportAll(fade, c.missing);
    EXPECT_FALSE(fade.Settle(c.blankFirst)) << c.what;
    EXPECT_FALSE(fade.Fading()) << c.what;
    // Slot -1 (nothing missing) and the background both leave the palette complete; a missing slot
    // 7 does not.
    EXPECT_EQ(fade.PaletteReported(), c.missing < 0 || c.missing >= 16) << c.what;
    if (c.restore.empty()) {
      EXPECT_EQ(fade.Restore(), nullptr) << c.what;
    } else {
      ASSERT_NE(fade.Restore(), nullptr) << c.what;
      EXPECT_EQ(std::string(fade.Restore(), fade.RestoreLength()), c.restore) << c.what;
    }
    // Discards the queries that Ask wrote, so the check below sees only what FadeFrame sends.
    out.Take();
    Display frame = Blank();
    frame.dac = FadedDac(30);
    EXPECT_FALSE(fade.FadeFrame(frame, out)) << c.what;
    EXPECT_EQ(out.text, "") << c.what;
  }
}

TEST(UserScreenFade, RepliesAfterSettleCompleteThePaletteOnce) {
  Output out;
  UserScreenFade fade;
  ASSERT_TRUE(fade.Ask(true, out));
  // This decides against the fade for good, yet later reports are still collected for the restore.
  EXPECT_FALSE(fade.Settle(false));  // the first frame drew before any reply
  EXPECT_FALSE(fade.TakeLatePalette());
  ReportAll(fade, 15);
  EXPECT_FALSE(fade.TakeLatePalette()) << "entry 15 still missing";
  const UserColours theme = Theme();
  fade.Report({15, theme[15]});
  EXPECT_TRUE(fade.TakeLatePalette());
  ASSERT_NE(fade.Restore(), nullptr);
  EXPECT_EQ(std::string(fade.Restore(), fade.RestoreLength()), Sets(theme));
  EXPECT_FALSE(fade.TakeLatePalette()) << "once";
  EXPECT_FALSE(fade.Fading()) << "the fade was decided without them";
}

TEST(UserScreenFade, RepliesAfterTheWaitAreDropped) {
  Output out;
  UserScreenFade fade;
  ASSERT_TRUE(fade.Ask(true, out));
  ReportAll(fade, 3);
  EXPECT_FALSE(fade.Settle(true));
  fade.Report({3, Theme()[3]});  // too late
  // Slot 3 has now been reported and the frame is called blank, but a second Settle keeps to the
  // first decision.
  EXPECT_TRUE(fade.Settle(true) == false && !fade.Fading());
  EXPECT_FALSE(fade.Ask(true, out)) << "asked once only";
}

TEST(UserScreenFade, EndedByANoticeTheFadeStopsButTheColoursStillComeBack) {
  Output out;
  UserScreenFade fade;
  fade.Ask(true, out);
  ReportAll(fade);
  ASSERT_TRUE(fade.Settle(true));
  // End stops the fade from outside: the frame below is still blank and its DAC faded, which would
  // otherwise send colours.
  fade.End();
  EXPECT_FALSE(fade.Fading());
  Display frame = Blank();
  frame.dac = FadedDac(10);
  out.Take();
  EXPECT_FALSE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.text, "");
  EXPECT_NE(fade.Restore(), nullptr);
}

}  // namespace
}  // namespace console::terminal
