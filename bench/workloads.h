// The two workloads as fixed key scripts through the real programs, and
// the frames they present.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/cell.h"
#include "headless/scripted_backend.h"

namespace bench {

struct Recording {
  std::string workload;  // "reader-tour", "form"
  std::vector<console::Display> frames;
  std::size_t presents = 0;
  std::size_t keys = 0;
  std::size_t keysLeft = 0;  // keys the program never read: the script went astray
  bool ended = false;
  // Heap allocations from the first frame to the last one, and to the end
  // of the program (which ends by throwing).
  std::uint64_t allocationsDuringFrames = 0;
  std::uint64_t allocationsToEnd = 0;
};

// The scripts are typed one key at each key wait, as a person types who
// sees what every key did.

// Every bar move, every drop-down item, every entry opened, scrolled to its
// end one Down at a time, back to the top by PgUp and closed; then Quit.
void ScriptReaderTour(console::ScriptedBackend& script);

// Fifteen answers typed one key at a time (the fades run before and after
// them), then a key that stops the prompt's sweep after two sweeps.
void ScriptForm(console::ScriptedBackend& script);

Recording RecordReaderTour();
Recording RecordForm();  // runs in a scratch directory: the form writes its file

}  // namespace bench
