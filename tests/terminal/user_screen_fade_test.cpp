// The fade of the user's screen as a policy, in-process: its output goes
// to a string, the terminal's replies are pushed in.
#include "user_screen_fade.h"

#include <gtest/gtest.h>

#include <string>

#include "user_colour_fixtures.h"

namespace console::terminal {
namespace {

struct Output : ByteSink {
  void Write(const char* bytes, std::size_t count) override { text.append(bytes, count); }
  std::string Take() { return std::exchange(text, {}); }
  std::string text;
};

using fixtures::FadedDac;
using fixtures::Theme;

std::string Sets(const UserColours& colours) {
  char text[kColourSetsSize];
  return std::string(text, FormatColourSets(colours, text, sizeof text));
}

void ReportAll(UserScreenFade& fade, int except = -1) {
  const UserColours theme = Theme();
  for (int slot = 0; slot < kUserColourCount; ++slot)
    if (slot != except) fade.Report({slot, theme[static_cast<std::size_t>(slot)]});
}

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
  ASSERT_TRUE(fade.Settle(true));
  ASSERT_NE(fade.Restore(), nullptr);
  EXPECT_EQ(std::string(fade.Restore(), fade.RestoreLength()), Sets(Theme()));

  Display frame = Blank();
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), "") << "the default palette shows the user's colours as they are";
  frame.dac = FadedDac(20);
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), Sets(FadedColours(Theme(), frame.dac)));
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), "") << "an unchanged DAC sends nothing";
  fade.Resent();  // back from a suspend: the terminal shows the user's colours again
  EXPECT_TRUE(fade.FadeFrame(frame, out));
  EXPECT_EQ(out.Take(), Sets(FadedColours(Theme(), frame.dac)));

  frame.At(3, 4) = Cell{'x', 0x07};  // the program shows something: the fade is over
  EXPECT_FALSE(fade.FadeFrame(frame, out));
  EXPECT_FALSE(fade.Fading());
  EXPECT_EQ(out.Take(), "");
  EXPECT_NE(fade.Restore(), nullptr) << "the colours still come back on the way out";
}

TEST(UserScreenFade, NoFadeOfTheUsersScreenUnlessEveryColourCameAndTheFirstFrameIsBlank) {
  struct Case {
    const char* what;
    int missing;  // slot not reported, or -1
    bool blankFirst;
  };
  for (const Case& c : {Case{"one colour missing", 7, true}, Case{"background missing", kBackgroundSlot, true},
                        Case{"first frame draws", -1, false}}) {
    Output out;
    UserScreenFade fade;
    ASSERT_TRUE(fade.Ask(true, out));
    ReportAll(fade, c.missing);
    EXPECT_FALSE(fade.Settle(c.blankFirst)) << c.what;
    EXPECT_FALSE(fade.Fading()) << c.what;
    EXPECT_EQ(fade.Restore(), nullptr) << c.what;
    out.Take();
    Display frame = Blank();
    frame.dac = FadedDac(30);
    EXPECT_FALSE(fade.FadeFrame(frame, out)) << c.what;
    EXPECT_EQ(out.text, "") << c.what;
  }
}

TEST(UserScreenFade, RepliesAfterTheWaitAreDropped) {
  Output out;
  UserScreenFade fade;
  ASSERT_TRUE(fade.Ask(true, out));
  ReportAll(fade, 3);
  EXPECT_FALSE(fade.Settle(true));
  fade.Report({3, Theme()[3]});  // too late
  EXPECT_TRUE(fade.Settle(true) == false && !fade.Fading());
  EXPECT_FALSE(fade.Ask(true, out)) << "asked once only";
}

TEST(UserScreenFade, EndedByANoticeTheFadeStopsButTheColoursStillComeBack) {
  Output out;
  UserScreenFade fade;
  fade.Ask(true, out);
  ReportAll(fade);
  ASSERT_TRUE(fade.Settle(true));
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
