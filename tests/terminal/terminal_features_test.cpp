// What the renderer may use on the terminal it runs on, from the
// environment: the colour mode and whether REP repeats a glyph.
#include <gtest/gtest.h>

#include "terminal/colour.h"

namespace console::terminal {
namespace {

struct RepeatCase {
  const char* term;
  const char* tmux;
  const char* xtermVersion;
  Repeat repeat;
};

TEST(DetectRepeat, OnlyTerminalsKnownToRepeat) {
  const RepeatCase cases[] = {
      {"xterm-256color", nullptr, "XTerm(379)", Repeat::None},  // xterm itself: its REP costs more than the glyphs
      {"xterm-256color", nullptr, nullptr, Repeat::None},      // something that calls itself xterm
      {"screen", "/tmp/tmux-0/default,1,0", nullptr, Repeat::Ascii},
      {"xterm-256color", "/tmp/tmux-0/default,1,0", "XTerm(379)", Repeat::Ascii},  // tmux inside xterm
      {"tmux-256color", nullptr, nullptr, Repeat::Ascii},
      {"foot", nullptr, nullptr, Repeat::Any},
      {"xterm-kitty", nullptr, nullptr, Repeat::Any},
      {"linux", nullptr, nullptr, Repeat::None},
      {"xterm-256color", "", "", Repeat::None},
      {nullptr, nullptr, nullptr, Repeat::None},
  };
  for (const RepeatCase& c : cases)
    EXPECT_EQ(static_cast<int>(DetectRepeat(c.term, c.tmux, c.xtermVersion)), static_cast<int>(c.repeat))
        << (c.term ? c.term : "(null)") << " TMUX=" << (c.tmux ? c.tmux : "(null)");
}

TEST(DetectColourMode, FromColortermAndTerm) {
  EXPECT_EQ(DetectColourMode("xterm-256color", "truecolor"), ColourMode::TrueColour);
  EXPECT_EQ(DetectColourMode("xterm", "24bit"), ColourMode::TrueColour);
  EXPECT_EQ(DetectColourMode("xterm-256color", nullptr), ColourMode::Palette256);
  EXPECT_EQ(DetectColourMode("xterm", nullptr), ColourMode::Ansi16);
  EXPECT_EQ(DetectColourMode(nullptr, nullptr), ColourMode::Ansi16);
}

}  // namespace
}  // namespace console::terminal
