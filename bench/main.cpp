// terminal-bench: what reaches the terminal, CPU and memory while the
// reader and the form run, next to ncurses, a naive renderer and the lower
// bound. Prints a Markdown table, the goals and one JSON line per workload
// and colour mode.
//
//   terminal-bench [--repeats N] [--no-callgrind] [--no-process] [--no-fade]

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/fade_probe.h"
#include "bench/instruction_counts.h"
#include "bench/process_probes.h"
#include "bench/renderer_runs.h"
#include "bench/report.h"
#include "bench/workloads.h"

namespace {

std::string OwnPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void Check(const bench::Recording& r) {
  if (!r.ended || r.keysLeft > 0)
    std::fprintf(stderr, "warning: %s did not follow its script (ended %d, %zu of %zu keys unread)\n",
                 r.workload.c_str(), r.ended ? 1 : 0, r.keysLeft, r.keys);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");  // ncursesw writes UTF-8 only in a UTF-8 locale
  int repeats = 5;
  bool callgrind = true, process = true, fade = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--callgrind-worker") == 0) return bench::CallgrindWorker();
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) repeats = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--no-callgrind") == 0) callgrind = false;
    else if (std::strcmp(argv[i], "--no-process") == 0) process = false;
    else if (std::strcmp(argv[i], "--no-fade") == 0) fade = false;
    else {
      std::fprintf(stderr, "usage: %s [--repeats N] [--no-callgrind] [--no-process] [--no-fade]\n", argv[0]);
      return 2;
    }
  }
  if (repeats < 1) repeats = 1;

  bench::Report report;
  const bench::Recording recordings[] = {bench::RecordReaderTour(), bench::RecordForm()};
  for (const bench::Recording& r : recordings) {
    Check(r);
    for (bench::ColourMode mode : {bench::ColourMode::TrueColour, bench::ColourMode::Palette256,
                                   bench::ColourMode::Ansi16})
      report.modes.push_back(bench::RunRenderers(r, mode, repeats));
  }

  const std::string self = OwnPath();
  if (callgrind) {
    const auto counts = bench::CountInstructions(self, report.instructionsNote);
    for (bench::ModeFigures& m : report.modes) {
      const std::string prefix = m.workload + "/" + bench::ModeName(m.mode) + "/";
      const auto ours = counts.find(prefix + "ours"), theirs = counts.find(prefix + "ncurses");
      if (ours == counts.end() || theirs == counts.end() || m.frames == 0) continue;
      m.instructionsPerFrame = ours->second / static_cast<double>(m.frames);
      m.ncursesInstructionsPerFrame = theirs->second / static_cast<double>(m.frames);
    }
  } else {
    report.instructionsNote = "not counted (--no-callgrind)";
  }
  if (process) {
    report.processMeasured = true;
    report.process =
        bench::ProbeReaderProcess((std::filesystem::path(self).parent_path() / "reader").string(), 5);
  }
  if (fade) {
    report.fadeMeasured = true;
    report.fade = bench::ProbeFade();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  report.peakRssKb = usage.ru_maxrss;

  bench::PrintTable(stdout, report);
  bench::PrintGoals(stdout, report);
  bench::PrintJsonLines(stdout, report);
  return 0;
}
