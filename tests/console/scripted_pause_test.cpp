// Pauses in a key script: the rest of the script arrives only once that much
// virtual time has passed after the program read every key before the pause.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine.h"

namespace console_test {
namespace {

using console::ProgramEnd;

struct Step {
  enum Kind { Keys, Pause, Break } kind;
  std::string keys;  // for Keys
  int milliseconds = 0;  // for Pause
};

Step Keys(std::string keys) { return {Step::Keys, std::move(keys)}; }
Step Pause(int milliseconds) { return {Step::Pause, {}, milliseconds}; }
Step Break() { return {Step::Break, {}}; }

constexpr int kBroken = -1;  // the program ended by a break
constexpr int kEnded = -2;   // the program ended because the input had ended

struct Read {
  int what;  // the byte, kBroken or kEnded
  int atMs;  // virtual time since the start
  friend bool operator==(const Read&, const Read&) = default;
};

std::ostream& operator<<(std::ostream& out, const Read& read) {
  return out << "{" << read.what << " at " << read.atMs << " ms}";
}

struct PauseCase {
  const char* name;
  std::vector<Step> script;
  int idleFirstMs;  // the program sleeps before its first read
  int pollEveryMs;  // 0: blocking reads; else a key test loop with sleeps
  std::vector<Read> reads;
};

void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }

// Reads keys (blocking, or by a key test loop) until the program ends.
std::vector<Read> ReadAll(Machine& m, const PauseCase& c) {
  std::vector<Read> reads;
  auto now = [&] {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(m.pc.Now() - m.backend.start()).count());
  };
  try {
    m.pc.Sleep(c.idleFirstMs);
    for (;;) {
      if (c.pollEveryMs > 0) {
        while (!m.pc.KeyAvailable()) m.pc.Sleep(c.pollEveryMs);
      }
      const int key = m.pc.ReadKeyNoEcho();
      reads.push_back({key, now()});
    }
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Break);
    reads.push_back({m.pc.InputExhausted() ? kEnded : kBroken, now()});
  }
  return reads;
}

class ScriptedPause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(ScriptedPause, DelaysTheRestOfTheScript) {
  const PauseCase& c = GetParam();
  Machine m;
  for (const Step& step : c.script) {
    switch (step.kind) {
      case Step::Keys: m.backend.AddKeys(step.keys); break;
      case Step::Pause: m.backend.AddPause(step.milliseconds); break;
      case Step::Break: m.backend.AddBreak(); break;
    }
  }
  EXPECT_EQ(ReadAll(m, c), c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptedPause,
    ::testing::Values(
        PauseCase{"KeysAfterAPauseComeThatMuchLater",
                  {Keys("a"), Pause(100), Keys("b")}, 0, 0,
                  {{'a', 0}, {'b', 100}, {kEnded, 100}}},
        // Typed ahead and read late: the pause counts from the read of "b".
        PauseCase{"APauseStartsOnceTheKeysBeforeItAreRead",
                  {Keys("ab"), Pause(100), Keys("c")}, 300, 0,
                  {{'a', 300}, {'b', 300}, {'c', 400}, {kEnded, 400}}},
        PauseCase{"ALeadingPauseRunsFromTheStart",
                  {Pause(100), Keys("k")}, 250, 0,
                  {{'k', 250}, {kEnded, 250}}},
        PauseCase{"PausesAddUp",
                  {Pause(50), Pause(70), Keys("x")}, 0, 0,
                  {{'x', 120}, {kEnded, 120}}},
        PauseCase{"ABreakAfterAPause",
                  {Keys("a"), Pause(40), Break(), Keys("z")}, 0, 0,
                  {{'a', 0}, {kBroken, 40}}},
        PauseCase{"APauseAtTheEndDelaysTheEndOfInput",
                  {Keys("a"), Pause(30)}, 0, 0,
                  {{'a', 0}, {kEnded, 30}}},
        PauseCase{"AZeroPauseIsNoWait",
                  {Keys("a"), Pause(0), Keys("b")}, 0, 0,
                  {{'a', 0}, {'b', 0}, {kEnded, 0}}},
        // Key tests at 0, 30, 60, 90 see nothing; the one at 120 sees "b".
        PauseCase{"AKeyTestLoopSeesTheKeyAtItsFirstLookAfterThePause",
                  {Keys("a"), Pause(100), Keys("b")}, 0, 30,
                  {{'a', 0}, {'b', 120}, {kEnded, 120}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace console_test
