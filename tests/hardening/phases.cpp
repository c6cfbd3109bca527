/*
 * Brings a freshly started reader or form to a chosen screen by typing keys and watching rows,
 * cell colours or raw output through PtyTerminal. The later reach functions first run the one for
 * the screen before, then add their own key, so a failure early in the chain ends the whole chain
 * with false. The settle functions go on from where reach stopped and must not be run before it.
 * The table joins one of each to a program and is handed out as a span over static storage.
 */
#include "phases.h"

#include <string>

namespace hardening {
namespace {

const std::string kEnter = "\r", kRight = "\x1b[C";

bool ReaderTitle(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(23).find("Articles") != std::string::npos && t.Row(23).find("Quit") != std::string::npos; });
}
bool ReaderMenuBar(PtyTerminal& t) {
  if (!ReaderTitle(t)) return false;
  t.Type(kRight);
  // No change on the screen is waited for here, so a fixed time lets the key take effect.
  t.Pump(150);
  return true;
}
bool ReaderDropDown(PtyTerminal& t) {
  if (!ReaderTitle(t)) return false;
  // Read before the key is typed: the menu counts as open once this row differs, whatever the menu
  // holds.
  const std::string before = t.Row(13);
  t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(13) != before; });
}
bool ReaderViewer(PtyTerminal& t) {
  if (!ReaderDropDown(t)) return false;
  t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(23).find("Quit") == std::string::npos; });
}
bool StartUp(PtyTerminal& t) { return t.WaitForOutput(); }
bool FormOpeningFade(PtyTerminal& t) {
  // The user's own colours darkening: a palette set after the replies.
  return t.WaitFor([&] {
    // npos until Feed has answered the colour queries. Searching from that offset leaves out
    // anything the program wrote before.
    const std::size_t at = t.repliesSentAt();
    if (at == std::string::npos) return false;
    const std::size_t set = t.output().find("\x1b]4;15;rgb:", at);
    return set != std::string::npos;
  });
}
bool FormAnswering(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(16).find("Complete O Meter") != std::string::npos; });
}
bool FormPromptSweep(PtyTerminal& t) {
  if (!FormAnswering(t)) return false;
  // One Enter for each of the 15 fields, sent without waiting in between; the terminal queues
  // them.
  for (int field = 0; field < 15; ++field) t.Type(kEnter);
  return t.WaitFor([&] { return t.Row(23).find("Press any key") != std::string::npos; });
}
bool FormClosingFade(PtyTerminal& t) {
  if (!FormPromptSweep(t)) return false;
  // The corner's colour must be sampled before the key, as the fade is recognised by its
  // difference from this.
  const Rgb8 frame = t.ForegroundAt(0, 0);
  t.Type("x");
  // The sweep ends, then the form's colours darken.
  return t.WaitFor([&] { return !(t.ForegroundAt(0, 0) == frame) && t.Row(0) != ""; });
}

bool Stays(PtyTerminal& t) {
  t.Pump(300);
  return true;
}
// The form ends by itself after its closing text: what stays is its last
// screen, printed on the main screen once the terminal is restored.
bool FormClosingText(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(8).find("Thank you for applying") != std::string::npos; }, 20000) &&
         t.Ended(20000);
}
bool FormToQuestions(PtyTerminal& t) { return FormAnswering(t) && Stays(t); }
bool FormToClosingText(PtyTerminal& t) {
  t.Type("x");
  return FormClosingText(t);
}

// Names must be unique and plain, since the tests build their case names from them and
// palette_mode_test.cpp looks up FormClosingFade by name.
const Phase kPhases[] = {
    {"ReaderStartUp", Program::Reader, StartUp, ReaderTitle},
    {"ReaderTitle", Program::Reader, ReaderTitle, Stays},
    {"ReaderMenuBar", Program::Reader, ReaderMenuBar, Stays},
    {"ReaderDropDown", Program::Reader, ReaderDropDown, Stays},
    {"ReaderViewer", Program::Reader, ReaderViewer, Stays},
    {"FormStartUp", Program::Form, StartUp, FormToQuestions},
    {"FormOpeningFade", Program::Form, FormOpeningFade, FormToQuestions},
    {"FormAnswering", Program::Form, FormAnswering, Stays},
    {"FormPromptSweep", Program::Form, FormPromptSweep, FormToClosingText},
    {"FormClosingFade", Program::Form, FormClosingFade, FormClosingText},
};

}  // namespace

std::span<const Phase> Phases() { return kPhases; }

}  // namespace hardening
