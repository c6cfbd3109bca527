// Why the PC waits, as its backend is told, and the scripted backend's ways
// of typing: one key at each key wait, and input that stays open.
#include <chrono>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/pc.h"
#include "headless/scripted_backend.h"

namespace console_test {
namespace {

using console::ScriptedBackend;
using console::ScriptedOptions;
using console::TimePoint;
using console::WaitReason;
using std::chrono::milliseconds;

class WaitSpy : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  void WaitInput(console::InputSink& sink, WaitReason reason, TimePoint deadline) override {
    if (reasons.empty() || reasons.back() != reason) reasons.push_back(reason);
    if ((reason == WaitReason::Key) != (deadline == TimePoint::max())) ++deadlineMismatches;
    ScriptedBackend::WaitInput(sink, reason, deadline);
  }
  std::vector<WaitReason> reasons;  // consecutive repeats folded
  int deadlineMismatches = 0;
};

TEST(PcWaits, TellTheBackendWhyAKeyWaitHasNoDeadline) {
  WaitSpy backend;
  console::Pc pc(backend);
  backend.AddKeys("k");
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'k');
  pc.Sleep(10);
  pc.ReadPort(0x3DA);
  pc.ReadPort(0x3DA);  // a second read waits for the bit to change
  EXPECT_EQ(backend.reasons, (std::vector<WaitReason>{WaitReason::Key, WaitReason::Pause, WaitReason::Retrace}));
  EXPECT_EQ(backend.deadlineMismatches, 0);
}

int MsSinceStart(console::Pc& pc, const ScriptedBackend& backend) {
  return static_cast<int>(std::chrono::duration_cast<milliseconds>(pc.Now() - backend.start()).count());
}

TEST(ScriptedTyping, AtEachKeyWaitOneKeyComesPerKeyWaitAndAKeyAfterAPauseComesAnywhere) {
  ScriptedBackend backend("ab", {.typing = ScriptedOptions::Typing::AtEachKeyWait});
  backend.AddPause(100);
  backend.AddKeys("cd");
  console::Pc pc(backend);
  EXPECT_FALSE(pc.KeyAvailable()) << "a typed key waits for a key wait";
  pc.Sleep(50);
  EXPECT_FALSE(pc.KeyAvailable()) << "a sleep is no key wait";
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'a');
  EXPECT_FALSE(pc.KeyAvailable()) << "one key per wait";
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'b');
  // The pause runs from the read of "b" at 50 ms; key tests every 30 ms.
  while (!pc.KeyAvailable()) pc.Sleep(30);
  EXPECT_EQ(MsSinceStart(pc, backend), 170);
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'c');
  EXPECT_FALSE(pc.KeyAvailable()) << "the key after it waits for a key wait again";
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'd');
  EXPECT_EQ(backend.keysLeft(), 0u);
}

TEST(ScriptedTyping, InputThatStaysOpenEndsOnlyAtAKeyWait) {
  ScriptedBackend backend("a", {.inputStaysOpen = true});
  console::Pc pc(backend);
  pc.SetDefaultBreakHandling(false);
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'a');
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(pc.KeyAvailable());
    pc.Sleep(10);
  }
  EXPECT_FALSE(pc.InputExhausted()) << "a key test never sees the end";
  backend.AddKeys("b");  // as a test does from a frame
  EXPECT_TRUE(pc.KeyAvailable());
  EXPECT_EQ(pc.ReadKeyNoEcho(), 'b');
  pc.WaitForEvent();  // nothing will come: the wait ends the input
  EXPECT_TRUE(pc.InputExhausted());
}

TEST(ScriptedTyping, ClosingTheInputLetsAKeyTestSeeItsEnd) {
  ScriptedBackend backend("", {.inputStaysOpen = true});
  console::Pc pc(backend);
  pc.SetDefaultBreakHandling(false);
  EXPECT_FALSE(pc.KeyAvailable());
  EXPECT_FALSE(pc.InputExhausted());
  backend.CloseInput();
  EXPECT_FALSE(pc.KeyAvailable());
  EXPECT_TRUE(pc.InputExhausted());
}

}  // namespace
}  // namespace console_test
