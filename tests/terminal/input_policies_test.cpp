// The early-key store and job control as policies, in-process: events
// pushed in, what they hand over looked at.
#include <gtest/gtest.h>

#include <string>

#include "early_keys.h"
#include "job_control.h"

namespace console::terminal {
namespace {

// Flattens the calls into one string, so a single comparison checks their order and number.
struct Recorder : InputSink {
  // The byte is promoted to int and logged in decimal: 'a' becomes "k97 ".
  void Key(std::uint8_t dosByte) override { events += "k" + std::to_string(dosByte) + " "; }
  void Break() override { events += "break "; }
  void EndOfInput() override { events += "end "; }
  std::string events;
};

TEST(EarlyKeys, KeysAndCtrlCTypedBeforeTheFirstWaitAreHandedOverInOrderOnce) {
  EarlyKeys early;
  EXPECT_TRUE(early.Empty());
  early.Key('a');
  early.Break();
  // A zero byte must be stored like any other key: with 0x48 it forms the two-byte Up key, so both
  // must arrive, in this order.
  early.Key(0);
  early.Key(0x48);
  EXPECT_TRUE(early.HoldsBreak());
  Recorder sink;
  EXPECT_TRUE(early.DeliverTo(sink));
  EXPECT_EQ(sink.events, "k97 break k0 k72 ");
  EXPECT_TRUE(early.Empty());
  EXPECT_FALSE(early.HoldsBreak());
  // The first delivery emptied the store, so a second returns false and leaves the log unchanged.
  EXPECT_FALSE(early.DeliverTo(sink));
  EXPECT_EQ(sink.events, "k97 break k0 k72 ");
}

TEST(EarlyKeys, TheStoreSaysWhenAnotherReadMightNotFitAndNeverOverflows) {
  EarlyKeys early;
  std::size_t kept = 0;
  while (!early.NearlyFull()) {
    early.Key('x');
    ++kept;
  }
  // NearlyFull turns true at the first key that leaves fewer than kOneRead places free, here
  // kOneRead - 1.
  EXPECT_EQ(kept, EarlyKeys::kCapacity - EarlyKeys::kOneRead + 1);
  EXPECT_GE(EarlyKeys::kCapacity, KeyboardBuffer::kCapacity) << "holds what the keyboard buffer would";
  for (int i = 0; i < 2000; ++i) early.Key('y');  // beyond the store: dropped, nothing overwritten
  Recorder sink;
  early.DeliverTo(sink);
  std::size_t keys = 0;
  // Counts one 'k' per key; this holds only because no Break was stored, as "break " also contains
  // a 'k'.
  for (std::size_t at = 0; (at = sink.events.find('k', at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(keys, EarlyKeys::kCapacity);
  // Each 'x' logs as "k120 ", five characters, so the first 'y' starts right after kept of them.
  EXPECT_EQ(sink.events.find("k121"), kept * 5) << "the earliest keys are the ones kept";
}

TEST(JobControl, OurOwnStopIsResumedQuietlyAStopFromOutsideNeedsTheTerminalAgain) {
  JobControl jobs;
  EXPECT_FALSE(jobs.SuspendPending());
  jobs.RequestSuspend();  // Ctrl-Z or SIGTSTP
  jobs.RequestSuspend();  // a second one before the stop: still one stop
  EXPECT_TRUE(jobs.SuspendPending());
  jobs.Suspending();
  EXPECT_FALSE(jobs.SuspendPending());
  // This call uses up the note left by Suspending, so the next Continued counts as an outside
  // stop.
  EXPECT_FALSE(jobs.Continued()) << "resumed after our own stop: already set up again";
  EXPECT_TRUE(jobs.Continued()) << "SIGSTOP from outside, then SIGCONT: set the terminal up again";
}

}  // namespace
}  // namespace console::terminal
