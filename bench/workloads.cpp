/*
 * Runs the reader and the form on a scripted keyboard and records the frames they present. A
 * script function queues the keys and pauses in advance; Record then runs the program on that
 * backend, usually until it ends by throwing ProgramEnd, and gathers frames, key counts and
 * allocation counts into a Recording. RecordReaderTour and RecordForm each pair a script with its
 * program.
 */
#include "bench/workloads.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "applyform/form_flow.h"
#include "applyform/screen_effects.h"
#include "bench/allocation_counter.h"
#include "bench/frame_recorder.h"
#include "console/pc.h"
#include "issue_format/issue_layout.h"
#include "reader/run_reader.h"

namespace bench {
namespace {

constexpr std::size_t kFrameCapacity = 4096;

using namespace std::string_view_literals;  // the extended keys hold a NUL
// The sv suffix keeps both bytes of each key; built from a plain literal, the view would stop at
// the leading NUL and be empty.
constexpr std::string_view kLeft = "\x00\x4B"sv, kRight = "\x00\x4D"sv, kUp = "\x00\x48"sv,
                           kDown = "\x00\x50"sv, kPageUp = "\x00\x49"sv;
constexpr std::string_view kEnter = "\r", kEsc = "\x1B";

void Press(console::ScriptedBackend& script, std::string_view key, int times = 1) {
  for (int i = 0; i < times; ++i) script.AddKeys(key);
}

// The end unwinds as in a real run; counting stops before the C++ runtime
// allocates that exception, which is the end's cost, not the program's.
[[noreturn]] void StopCountingAndUnwind(console::Pc&, const console::ProgramEnd& end) {
  SetAllocationCounting(false);
  throw end;
}

Recording Record(const char* name, void (*script)(console::ScriptedBackend&),
                 const std::function<void(console::Pc&)>& program) {
  Recording out;
  out.workload = name;
  auto backend = std::make_unique<console::ScriptedBackend>(
      std::string_view{}, console::ScriptedOptions{.typing = console::ScriptedOptions::Typing::AtEachKeyWait});
  script(*backend);
  out.keys = backend->keysLeft();
  auto recorder = std::make_unique<FrameRecorder>(kFrameCapacity);
  // The callback refers to the recorder without owning it, so the recorder must live as long as
  // frames are presented.
  backend->onPresent = [&recorder = *recorder](const console::Display& display) { recorder.Record(display); };
  auto pc = std::make_unique<console::Pc>(*backend);
  pc->SetEndHandler(StopCountingAndUnwind);
  const std::uint64_t before = AllocationCount();
  // A program that returns without throwing leaves out.ended as it was.
  try {
    program(*pc);
  } catch (const console::ProgramEnd&) {
    out.ended = true;
  }
  // Needed for a plain return, where the end handler has not switched counting off.
  SetAllocationCounting(false);
  const std::uint64_t after = AllocationCount();
  // With frames, both counts start at the first one, which leaves out start-up. Without any, the
  // whole run is counted.
  if (!recorder->frames().empty()) {
    out.allocationsDuringFrames = recorder->allocationsAtLastFrame() - recorder->allocationsAtFirstFrame();
    out.allocationsToEnd = after - recorder->allocationsAtFirstFrame();
  } else {
    out.allocationsToEnd = after - before;
  }
  out.presents = static_cast<std::size_t>(backend->frames());
  out.keysLeft = backend->keysLeft();
  out.frames = recorder->frames();
  return out;
}

}  // namespace

void ScriptReaderTour(console::ScriptedBackend& s) {
  using namespace reader;
  Press(s, kRight, 4);  // all around the bar and back to the first item
  Press(s, kLeft, 4);
  Press(s, kEnter);  // the Info drop-down
  // The walk relies on the table's order: Right is pressed after each menu with items except
  // Reviews, so Reviews has to be the last of them.
  for (const layout::MenuRow& menu : layout::kMenuTable) {
    if (menu.itemCount == 0) continue;
    for (int item = 1; item <= menu.itemCount; ++item) {
      for (const layout::EntryRow& entry : layout::kEntryTable) {
        if (entry.menu != menu.id || entry.item != item) continue;
        Press(s, kEnter);
        Press(s, kDown, entry.maxTopLine);
        // Rounded up, at 16 lines a page: a top line of 33 takes 3 presses, 32 takes 2 and 0 none.
        Press(s, kPageUp, (entry.maxTopLine + 15) / 16);
        Press(s, kEsc);
      }
      if (item < menu.itemCount) Press(s, kDown);
    }
    // Down is not pressed after the last item, so one press fewer than the items leads back to the
    // first.
    Press(s, kUp, menu.itemCount - 1);  // back up the drop-down
    if (menu.id != MenuId::Reviews) Press(s, kRight);  // the next menu's first item
  }
  Press(s, kEsc);    // the Reviews bar item
  Press(s, kRight);  // Quit
  Press(s, kEnter);
}

void ScriptForm(console::ScriptedBackend& s) {
  static constexpr std::string_view kAnswers[15] = {
      "The Copper Kettle BBS", "555-318-0042",    "Maximus 2.01",      "USR Courier HST",
      "14400",                 "Quillfeather",    "Dana Morrow",       "555-318-7719",
      "Halifax, Nova Scotia",  "340 MB",          "FidoNet, RIMEnet",  "Never on this board",
      "Not my thing",          "Only my own code", "Against it, always"};
  for (std::string_view answer : kAnswers) {
    s.AddKeys(answer);
    Press(s, kEnter);
  }
  // One sweep of the prompt pauses once before it and once per letter.
  int letters = 0;
  for (char c : applyform::kSweepPrompt) letters += c != ' ';
  const int sweepMs = (letters + 1) * applyform::kSweepPauseMs;
  // Two and a half sweeps, so the key comes in the middle of the third. With 9 letters a sweep is
  // 10 pauses and the wait is 25.
  s.AddPause(2 * sweepMs + sweepMs / 2);
  s.AddKeys(" ");
}

Recording RecordReaderTour() {
  return Record("reader-tour", ScriptReaderTour, [](console::Pc& pc) { reader::RunReader(pc); });
}

Recording RecordForm() {
  // The form runs in a scratch directory, so files it makes by relative path land there. The
  // current directory belongs to the whole process, so no other thread should depend on it
  // meanwhile.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::string scratch = (std::filesystem::temp_directory_path() / "terminal-bench-XXXXXX").string();
  // mkdtemp fills in the X's within the string itself. If it fails, the form is not run and the
  // recording carries little more than its name.
  if (mkdtemp(scratch.data()) == nullptr) {
    Recording failed;
    failed.workload = "form";
    return failed;
  }
  std::filesystem::current_path(scratch);
  Recording out = Record("form", ScriptForm, [](console::Pc& pc) { applyform::RunForm(pc); });
  // Go back first, so that the directory being removed is no longer the current one.
  std::filesystem::current_path(previous);
  // With an error code, a failed clean-up does not throw and lose the recording.
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return out;
}

}  // namespace bench
