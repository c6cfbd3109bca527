/*
 * Counts the instructions that our renderer and ncurses spend on the same frames, by running the
 * benchmark a second time under callgrind. CountInstructions starts that process and reads the
 * dumps it leaves; CallgrindWorker runs inside it and asks for one dump per workload, colour mode
 * and renderer. The label given with each dump comes back as its key in the map.
 */
#include "bench/instruction_counts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/byte_counter.h"
#include "bench/ncurses_renderer.h"
#include "bench/workloads.h"
#include "terminal/renderer.h"

#if defined(ZINTRA_HAVE_CALLGRIND)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(label) (void)(label)
#endif

namespace bench {
namespace {

constexpr ColourMode kModes[] = {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Ansi16};

void CountRenders(const Recording& recording) {
  for (ColourMode mode : kModes) {
    const std::string prefix = recording.workload + "/" + ModeName(mode) + "/";
    {
      ByteCounter counter;
      auto renderer = std::make_unique<console::terminal::Renderer>(counter, mode);
      // Clears what the previous renderer left, so that each dump holds one renderer's cost only.
      CALLGRIND_ZERO_STATS;
      for (const console::Display& d : recording.frames) {
        // The request flips the state and collection starts off, so the two toggles must stay
        // paired around the render.
        CALLGRIND_TOGGLE_COLLECT;
        renderer->Frame(d);
        CALLGRIND_TOGGLE_COLLECT;
      }
      const std::string label = prefix + "ours";  // must outlive the request
      CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
    {
      NcursesRenderer curses(mode);
      CALLGRIND_ZERO_STATS;
      for (const console::Display& d : recording.frames) {
        CALLGRIND_TOGGLE_COLLECT;
        curses.Frame(d);
        CALLGRIND_TOGGLE_COLLECT;
        // Outside the toggles, so draining is not counted as rendering.
        curses.Drain();
      }
      const std::string label = prefix + "ncurses";
      CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
  }
}

}  // namespace

int CallgrindWorker() {
  CountRenders(RecordReaderTour());
  CountRenders(RecordForm());
  return 0;
}

std::map<std::string, double> CountInstructions(const std::string& self, std::string& note) {
  std::map<std::string, double> totals;
  if (std::system("valgrind --version >/dev/null 2>&1") != 0) {
    note = "valgrind not found: instructions not counted";
    return totals;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "terminal-bench-cg-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    note = "no scratch directory for callgrind";
    return totals;
  }
  const std::string command = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" +
                              dir + "/cg.out '" + self + "' --callgrind-worker >/dev/null 2>" + dir +
                              "/valgrind.log";
  const int status = std::system(command.c_str());
  // A failed run sets only the note; dumps already written are still read.
  if (status != 0) note = "valgrind failed (see a run of: " + command + ")";
  // Each requested dump gets its own file, so the whole directory is read. The log has no label or
  // total and drops out at the check below.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::string line, label;
    double summary = -1;
    while (std::getline(in, line)) {
      constexpr std::string_view kTrigger = "desc: Trigger: Client Request: ";
      if (line.rfind(kTrigger, 0) == 0) label = line.substr(kTrigger.size());
      if (line.rfind("summary: ", 0) == 0) summary = std::atof(line.c_str() + 9);
      // The totals line serves only while no summary has been seen; a later summary replaces it.
      if (summary < 0 && line.rfind("totals: ", 0) == 0) summary = std::atof(line.c_str() + 8);
    }
    if (!label.empty() && summary >= 0) totals[label] = summary;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (totals.empty() && note.empty()) note = "callgrind wrote no counts";
  return totals;
}

}  // namespace bench
