// What reaches the form's answers from a terminal: keys typed ahead of the
// start (before raw mode too), pasted while the start awaits the colour
// replies, and keys mixed with the terminal's replies and mouse reports,
// however slowly those come. Each case fills in the whole form; then the
// terminal must be as found, the status 0 and WEXLNET.APP exactly the
// answers typed, with no backup.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "form_harness.h"
#include "pty_terminal.h"

namespace hardening {
namespace {

using applyform_test::ExpectedFile;
using applyform_test::ReadWholeFile;
using applyform_test::TypeAnswers;

const std::string kQueries = "\x1b[c";  // Device Attributes, the last of the start's queries

std::vector<std::string> Answers(const std::string& stem, std::size_t width) {
  std::vector<std::string> answers;
  for (int field = 1; field <= 15; ++field) {
    std::string answer = stem + std::to_string(field);
    answer.resize(width, '.');
    answers.push_back(answer);
  }
  return answers;
}

void TypeSlowly(PtyTerminal& t, const std::string& bytes, int msPerByte) {
  for (char byte : bytes) {
    t.Type(std::string(1, byte));
    t.Pump(msPerByte);
  }
}

bool QueriesSent(PtyTerminal& t) {
  return t.WaitFor([&] { return t.output().find(kQueries) != std::string::npos; });
}

bool Asking(PtyTerminal& t) {
  return t.WaitFor([&] { return t.Row(16).find("Complete O Meter") != std::string::npos; });
}

// Each answer's characters with mouse reports between them.
std::string WithMouseReports(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& answer : answers) {
    for (char c : answer) keys += std::string(1, c) + "\x1b[M #!\x1b[<35;10;5M\x1b[M`\xc3\xa0\xc2\x80";
    keys += "\r";
  }
  return keys;
}

// The Device Attributes reply at `msPerByte` (during the start at 30 ms,
// once the questions are asked at a byte a second), then the answers.
template <int msPerByte>
bool SlowReplyThenAnswers(PtyTerminal& t, const std::vector<std::string>& answers) {
  if (!QueriesSent(t) || (msPerByte >= 1000 && !Asking(t))) return false;
  TypeSlowly(t, msPerByte >= 1000 ? "\x1b[?6c" : "\x1b[?62;22c", msPerByte);
  t.Type(TypeAnswers(answers));
  return true;
}

struct InputCase {
  const char* name;
  std::vector<std::string> answers;
  bool reportColours = false;  // the test's terminal answers the colour queries itself
  std::string typedBeforeStart{};
  // Types the answers (all but the key that ends the closing prompt).
  std::function<bool(PtyTerminal&, const std::vector<std::string>&)> type;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }
class TypedInput : public testing::TestWithParam<InputCase> {};

TEST_P(TypedInput, EveryAnswerArrivesAsTyped) {
  const InputCase& c = GetParam();
  applyform_test::ScratchDirectory directory;
  PtyTerminal t({.binary = APPLYFORM_BINARY,
                 .directory = directory.path(),
                 .reportColours = c.reportColours,
                 .typedBeforeStart = c.typedBeforeStart});
  ASSERT_TRUE(t.Start());
  ASSERT_TRUE(c.type(t, c.answers)) << t.Screen();
  ASSERT_TRUE(t.WaitFor([&] { return t.Row(23).find("Press any key") != std::string::npos; }, 20000))
      << t.Screen();
  t.Type("x");
  ASSERT_TRUE(t.Ended(20000));
  EXPECT_TRUE(WIFEXITED(t.status()) && WEXITSTATUS(t.status()) == 0) << t.StatusText();
  EXPECT_EQ(t.ModesNow(), t.modesBefore());
  EXPECT_FALSE(t.alternateScreen());
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(ReadWholeFile(directory.path() + "/WEXLNET.APP"), ExpectedFile(c.answers));
  EXPECT_FALSE(std::filesystem::exists(directory.path() + "/WEXLNET.BAK"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedInput,
    testing::Values(
        // 300 bytes pasted while the start awaits replies that never come.
        InputCase{"PasteOf300BytesAtStartUp", Answers("paste", 19), false, "",
                  [](PtyTerminal& t, const std::vector<std::string>& answers) {
                    if (!QueriesSent(t)) return false;
                    t.Type(TypeAnswers(answers));
                    return true;
                  }},
        // Typed in the shell's modes before the program set raw mode.
        InputCase{"EnterTypedBeforeRawMode", Answers("early", 8), true, TypeAnswers(Answers("early", 8)),
                  [](PtyTerminal&, const std::vector<std::string>&) { return true; }},
        InputCase{"DeviceAttributesReplyAt30msPerByte", Answers("answer", 8), false, "",
                  SlowReplyThenAnswers<30>},
        InputCase{"DeviceAttributesReplyAtOneBytePerSecond", Answers("answer", 8), false, "",
                  SlowReplyThenAnswers<1000>},
        InputCase{"ColourReplyAtOneBytePerSecondAmidTheAnswers", Answers("answer", 8), false, "",
                  [](PtyTerminal& t, const std::vector<std::string>& answers) {
                    if (!QueriesSent(t) || !Asking(t)) return false;
                    t.Type(TypeAnswers({answers.begin(), answers.begin() + 1}));
                    TypeSlowly(t, "\x1b]11;rgb:1/2/3\x1b\\", 250);
                    TypeSlowly(t, "\x1b[?6c", 1000);
                    t.Type(TypeAnswers({answers.begin() + 1, answers.end()}));
                    return true;
                  }},
        InputCase{"CraftedReply", Answers("answer", 8), false, "",
                  [](PtyTerminal& t, const std::vector<std::string>& answers) {
                    if (!QueriesSent(t)) return false;
                    t.Type("\x1b]11;rgb:0/0/0\r\x1b[Ainjected\r\x1bZ\x1b[M #!");
                    t.Pump(700);
                    t.Type("more\r\x07\x1b[?6c");
                    t.Type(TypeAnswers(answers));
                    return true;
                  }},
        InputCase{"MouseReportsBetweenTheKeys", Answers("mouse", 8), true, "",
                  [](PtyTerminal& t, const std::vector<std::string>& answers) {
                    if (!Asking(t)) return false;
                    t.Type(WithMouseReports(answers));
                    return true;
                  }},
        // The keyboard buffer filled during the fade but for one byte: the
        // arrow key that follows is dropped whole, and the Enter after it
        // still ends the first answer.
        InputCase{"FullKeyboardBufferThenAnArrowKey", [] {
                    std::vector<std::string> answers = Answers("full", 8);
                    answers[0] = std::string(40, 'a');
                    return answers;
                  }(),
                  true, "",
                  [](PtyTerminal& t, const std::vector<std::string>& answers) {
                    if (!t.WaitFor([&] { return t.repliesSentAt() != std::string::npos; })) return false;
                    t.Type(std::string(4095, 'a') + "\x1b[D\r");
                    if (!Asking(t)) return false;
                    t.Type(TypeAnswers({answers.begin() + 1, answers.end()}));
                    return true;
                  }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hardening
