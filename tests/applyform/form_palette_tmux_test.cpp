// The form through both of its fades in a real tmux pane, as far as the
// palette goes. tmux 3.3 answers an OSC 4 query only for entries 0-7 that
// hold a colour (set by a program or its pane-colours option), never for
// 8-15, and without the entry's index, so no reply can be matched to its
// query: the palette mode (and the fade of the user's own screen) stays
// off there, and the fades redraw the cells. It would not pay there
// anyway: tmux applies an OSC 4 set by redrawing the whole pane for its
// client in the new colours (with the mode forced on, the closing fade
// cost an attached client 258 KB from tmux, against 58 KB with the cells
// redrawn). What the user must get: the form in its full colours after
// the opening fade, the closing text after the closing one, and the
// pane's palette as it was.
//
// `script` (bsdutils) stands between tmux and the form to log both ways:
// what tmux answered, and that the form sent its queries and no colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "form_harness.h"
#include "tmux_pane.h"

namespace applyform_test {
namespace {

struct PaneColours {
  const char* name;
  const char* tmuxSettings;  // tmux commands run in the pane before the form
  bool tmuxAnswersColours;   // tmux then answers OSC 10, 11 and some of OSC 4
};
void PrintTo(const PaneColours& c, std::ostream* out) { *out << c.name; }

const PaneColours kCases[] = {
    {"NoColoursKnown", "", false},
    // Entry 12 is set but never reported: tmux 3.3 answers only 0-7.
    {"PaneColoursSet",
     "tmux set -g pane-colours[0] '#1c1f26' \\; set -g pane-colours[3] '#d4ac0d' \\; "
     "set -g pane-colours[12] '#5dade2' \\; set -g window-style 'fg=#dcdccc,bg=#101418'",
     true},
};

// Every OSC string in `bytes`, without its introducer and terminator.
std::vector<std::string> OscStrings(const std::string& bytes) {
  std::vector<std::string> strings;
  for (std::size_t at = bytes.find("\x1b]"); at != std::string::npos; at = bytes.find("\x1b]", at + 2)) {
    const std::size_t st = bytes.find("\x1b\\", at), bel = bytes.find('\a', at);
    const std::size_t end = std::min(st, bel);
    strings.push_back(bytes.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2));
  }
  return strings;
}

// A cell as it shows: its character, and its colours and attributes.
struct ShownCell {
  std::string character;
  std::string look;
  bool operator==(const ShownCell&) const = default;
};

// A pane captured with its colours (capture-pane -e), as what it shows,
// line ends included. A blank's foreground shows nowhere, so it is left
// out (a renderer may leave any pen on it).
std::vector<ShownCell> VisibleCells(const std::string& capture) {
  std::vector<ShownCell> cells;
  std::string foreground = "39", rest = "";  // rest: background and attributes
  std::map<int, std::string> attributes;
  std::size_t at = 0;
  while (at < capture.size()) {
    if (capture.compare(at, 2, "\x1b[") == 0) {
      const std::size_t end = capture.find('m', at);
      if (end == std::string::npos) break;
      std::vector<int> p;
      for (std::size_t i = at + 2; i < end;) {
        const std::size_t next = std::min(capture.find(';', i), end);
        p.push_back(std::atoi(capture.substr(i, next - i).c_str()));
        i = next + 1;
      }
      if (p.empty()) p.push_back(0);
      for (std::size_t i = 0; i < p.size(); ++i) {
        const int n = p[i];
        if (n == 0) {
          foreground = "39";
          attributes.clear();
        } else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
          (n == 38 ? foreground : attributes[48]) = "5;" + std::to_string(p[i + 2]);
          i += 2;
        } else if ((n == 38 || n == 48) && i + 4 < p.size() && p[i + 1] == 2) {
          (n == 38 ? foreground : attributes[48]) =
              "2;" + std::to_string(p[i + 2]) + ";" + std::to_string(p[i + 3]) + ";" + std::to_string(p[i + 4]);
          i += 4;
        } else if (n == 39 || (n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
          foreground = std::to_string(n);
        } else if (n == 49) {
          attributes.erase(48);
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
          attributes[48] = std::to_string(n);
        } else {
          attributes[n] = "on";
        }
      }
      at = end + 1;
      continue;
    }
    // One UTF-8 character.
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(capture[at]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    const std::string character = capture.substr(at, length);
    at += length;
    std::string look;
    for (const auto& [code, value] : attributes) look += " " + std::to_string(code) + "=" + value;
    cells.push_back({character, (character == " " || character == "\n" ? "" : "fg=" + foreground) + look});
  }
  return cells;
}

// The look of the first character of `text` where the cells spell it; empty
// where they do not.
std::string LookOf(const std::vector<ShownCell>& cells, const std::string& text) {
  std::string spelt;
  std::vector<std::size_t> cellAt;  // the cell each byte of `spelt` came from
  for (std::size_t i = 0; i < cells.size(); ++i) {
    spelt += cells[i].character;
    cellAt.resize(spelt.size(), i);
  }
  const std::size_t at = spelt.find(text);
  return at == std::string::npos ? "" : cells[cellAt[at]].look;
}

bool Settled(const test_support::TmuxPane& pane, std::string& screen) {
  return test_support::TmuxPane::WaitFor(
      [&] {
        const std::string first = pane.Capture(true);
        usleep(300'000);
        screen = pane.Capture(true);
        return screen == first && screen.find("Complete O Meter") != std::string::npos;
      },
      {.limit = std::chrono::seconds(30), .interval = std::chrono::milliseconds(50)});
}

class FormPaletteInTmux : public testing::TestWithParam<PaneColours> {};

TEST_P(FormPaletteInTmux, FadesRedrawTheCellsAndLeaveThePaletteAlone) {
  if (test_support::TmuxMissing() || std::system("command -v script >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux or script is not installed";
  const PaneColours& c = GetParam();
  ScratchDirectory dir;
  test_support::TmuxPane pane({.name = "form-palette",
                               .program = "script -q -e -E never -I tmux.answers -O form.output -c '" APPLYFORM_BINARY "'",
                               .workingDirectory = dir.path(),
                               .before = std::string(c.tmuxSettings) + "\nexport TERM=tmux-256color\n'" PALETTE_PROBE
                                         "' palette.before",
                               .after = "'" PALETTE_PROBE "' palette.after",
                               .utf8Locale = true});
  ASSERT_TRUE(pane.Start());

  // The opening fade is over once the form shows and holds still; a full
  // redraw (forced by a resize) must then change nothing: no cell was
  // left at a colour of the fade.
  std::string afterFade;
  ASSERT_TRUE(Settled(pane, afterFade)) << pane.Capture();
  EXPECT_EQ(LookOf(VisibleCells(afterFade), "Board Info / Personal Info"), "fg=5;227 48=5;16")
      << "the heading in bright yellow on black\n" << afterFade;
  pane.Tmux("resize-window -t 0 -x 81");
  usleep(300'000);
  pane.Tmux("resize-window -t 0 -x 80");
  std::string redrawn;
  EXPECT_TRUE(test_support::TmuxPane::WaitFor(
      [&] { return VisibleCells(redrawn = pane.Capture(true)) == VisibleCells(afterFade); }))
      << "after the fade:\n" << afterFade << "\nredrawn:\n" << redrawn;

  for (int n = 1; n <= 15; ++n) {
    pane.Type("answer " + std::to_string(n));
    pane.Press("Enter");
  }
  ASSERT_TRUE(pane.WaitForText("Press any key to continue", {.limit = std::chrono::seconds(30)})) << pane.Capture();
  // The closing fade, watched: the form's frame (its top-left corner)
  // goes through darker and darker greys, by cells redrawn.
  pane.Type("x");
  std::set<std::string> corners;
  test_support::TmuxPane::WaitFor(
      [&] {
        const std::string shown = pane.Capture(true);
        if (shown.find("Complete O Meter") == std::string::npos) return shown.find("Thank you") != std::string::npos;
        const std::vector<ShownCell> cells = VisibleCells(shown);
        if (!cells.empty()) corners.insert(cells.front().look);
        return false;
      },
      {.limit = std::chrono::seconds(30), .interval = std::chrono::milliseconds(5)});
  EXPECT_GE(corners.size(), 4u) << "the fade was seen in " << corners.size() << " shades";
  ASSERT_TRUE(pane.Ended({.limit = std::chrono::seconds(30)})) << pane.Capture();

  EXPECT_EQ(pane.Status(), "0\n");
  EXPECT_EQ(pane.ModesAfter(), pane.ModesBefore());
  EXPECT_NE(pane.Capture().find("Thank you for applying to WEXLnet."), std::string::npos) << pane.Capture();

  // What tmux answered the form's queries.
  const std::string answers = pane.File("tmux.answers");
  EXPECT_NE(answers.find("\x1b[?1;2c"), std::string::npos) << "Device Attributes answered";
  if (c.tmuxAnswersColours) {
    // tmux 3.3: "\x1b]4;rgb:1c1c/1f1f/2626\x1b\\", the index left out.
    ASSERT_NE(answers.find("rgb:1c1c/1f1f/2626"), std::string::npos) << "tmux answers entry 0";
    ASSERT_NE(answers.find("rgb:d4d4/acac/0d0d"), std::string::npos) << "and entry 3";
    EXPECT_NE(answers.find("\x1b]10;rgb:dcdc/dcdc/cccc"), std::string::npos);
  } else {
    EXPECT_EQ(answers.find("\x1b]"), std::string::npos) << "tmux knows no colour to answer";
  }

  // The form asked (each of the 18 colours once) and set no colour.
  const std::vector<std::string> sent = OscStrings(pane.File("form.output"));
  EXPECT_EQ(sent.size(), 18u);
  std::vector<std::string> sets;
  for (const std::string& osc : sent)
    if (!osc.ends_with(";?")) sets.push_back(osc);
  EXPECT_TRUE(sets.empty()) << sets.size() << " colours set, the first OSC " << (sets.empty() ? "" : sets.front());

  // The pane's palette, as tmux reports it, is what it was.
  EXPECT_FALSE(pane.File("palette.before").empty());
  EXPECT_EQ(pane.File("palette.after"), pane.File("palette.before"));
}

INSTANTIATE_TEST_SUITE_P(Panes, FormPaletteInTmux, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PaneColours>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace applyform_test
