// terminal-bench: what reaches the terminal, CPU and memory while the
// reader and the form run, next to ncurses at its best, termbox, libtickit,
// a naive renderer and the floors; what the terminal itself spends on each
// stream (libvterm, tmux, xterm, xterm.js); how it scales; the first frame.
// Prints Markdown tables, the goals and JSON lines.
//
//   terminal-bench [--quick] [--repeats N] [--no-callgrind] [--no-emulators]
//                  [--no-scaling] [--no-process] [--no-fade]
//   terminal-bench --first-frame-of PROGRAM   (the first-frame probe alone)
//
// --quick (for CI): one pass, no real emulators beside libvterm, no callgrind.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "bench/byte_counter.h"
#include "bench/cpu_clock.h"
#include "bench/emulator_probes.h"
#include "bench/fade_probe.h"
#include "bench/instruction_counts.h"
#include "bench/process_probes.h"
#include "bench/renderer_runs.h"
#include "bench/report.h"
#include "bench/synthetic_frames.h"
#include "bench/workloads.h"
#include "terminal/renderer.h"

#ifndef ZINTRA_BENCH_DIR
#define ZINTRA_BENCH_DIR "bench"
#endif

namespace {

using bench::PeerId;

namespace fs = std::filesystem;

std::string OwnPath() {
  std::error_code error;
  const auto path = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

void Check(const bench::Recording& r) {
  if (!r.ended || r.keysLeft > 0)
    std::fprintf(stderr, "warning: %s did not follow its script (ended %d, %zu of %zu keys unread)\n",
                 r.workload.c_str(), r.ended ? 1 : 0, r.keysLeft, r.keys);
}

// The cells a frame shows that are not blank on black: the busiest frame
// makes the base of the made-up frames.
int Busy(const console::Display& d) {
  int busy = 0;
  for (const console::Cell& c : d.cells) busy += (c.character != 0x20 && c.character != 0) || (c.attribute & 0x70) != 0;
  return busy;
}
const console::Display& Busiest(const bench::Recording& r) {
  return *std::max_element(r.frames.begin(), r.frames.end(),
                           [](const auto& a, const auto& b) { return Busy(a) < Busy(b); });
}

// The largest fade frame after the first in the palette mode.
std::int64_t PaletteFadeFrameBytes(const bench::Recording& fades) {
  bench::ByteCounter counter;
  auto renderer = std::make_unique<console::terminal::Renderer>(counter, bench::ColourMode::Palette256);
  renderer->SetPaletteMode(true);
  std::int64_t most = 0;
  for (std::size_t i = 0; i < fades.frames.size(); ++i) {
    const std::uint64_t before = counter.bytes();
    renderer->Frame(fades.frames[i]);
    if (i > 0) most = std::max(most, static_cast<std::int64_t>(counter.bytes() - before));
  }
  return most;
}

// Each emulator gets our stream as our renderer sends it there: the REP
// it would use there (DetectRepeat with that emulator's environment).
// xterm.js passes for any xterm, so it gets what an unknown terminal gets.
const std::string& OurStreamFor(const bench::ModeFigures& m, console::terminal::Repeat repeat) {
  switch (repeat) {
    case console::terminal::Repeat::Ascii: return m.asciiRepeatStream;
    case console::terminal::Repeat::None: return m.noRepeatStream;
    case console::terminal::Repeat::Any: break;
  }
  return m.stream;
}

// The median over the repeats of ours ÷ ncurses-best's, each from the two
// feeds made one after the other; -1 without feeds of both.
template <typename Streams>
double PairedRatio(const bench::EmulatorRun& run, const Streams& streams, const std::string& workload) {
  const std::vector<std::int64_t>*ours = nullptr, *best = nullptr;
  for (std::size_t i = 0; i < streams.size() && i < run.feeds.size(); ++i) {
    if (streams[i].workload != workload) continue;
    if (!streams[i].peer) ours = &run.feeds[i];
    if (streams[i].peer == PeerId::NcursesBest) best = &run.feeds[i];
  }
  if (ours == nullptr || best == nullptr) return -1;
  std::vector<double> ratios;
  for (std::size_t r = 0; r < ours->size() && r < best->size(); ++r)
    if ((*best)[r] > 0) ratios.push_back(static_cast<double>((*ours)[r]) / static_cast<double>((*best)[r]));
  if (ratios.empty()) return -1;
  std::sort(ratios.begin(), ratios.end());
  const std::size_t n = ratios.size();
  return n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

void MeasureEmulators(bench::Report& report, int repeats) {
  using console::terminal::DetectRepeat;
  std::string dir = (fs::temp_directory_path() / "terminal-bench-streams-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return;
  struct Stream {
    std::string workload, file;
    std::optional<PeerId> peer;  // none: ours
  };
  std::vector<Stream> streams;
  for (const bench::ModeFigures& m : report.modes) {
    if (m.mode != bench::ColourMode::Palette256) continue;
    auto keep = [&](const std::string& text, std::optional<PeerId> peer, const char* name) {
      const std::string file = dir + "/" + m.workload + "-" + name;
      std::ofstream(file, std::ios::binary) << text;
      streams.push_back({m.workload, file, peer});
    };
    keep(m.stream, std::nullopt, "ours");
    for (const bench::PeerKind& kind : bench::kPeers)
      if (const bench::PeerFigures* p = m.Peer(kind.id); p != nullptr && p->measured)
        keep(p->stream, kind.id, kind.name);
  }
  std::vector<std::string> files;
  for (const Stream& s : streams) files.push_back(s.file);
  auto filesFor = [&](console::terminal::Repeat repeat, const char* suffix) {
    std::vector<std::string> chosen = files;
    for (std::size_t i = 0; i < streams.size(); ++i)
      if (!streams[i].peer && repeat != console::terminal::Repeat::Any)
        for (const bench::ModeFigures& m : report.modes)
          if (m.mode == bench::ColourMode::Palette256 && m.workload == streams[i].workload) {
            chosen[i] = streams[i].file + suffix;
            std::ofstream(chosen[i], std::ios::binary) << OurStreamFor(m, repeat);
          }
    return chosen;
  };
  const std::vector<std::string> xtermJsFiles = filesFor(DetectRepeat("xterm-256color", nullptr, nullptr), "-xterm.js");
  const std::vector<std::string> tmuxFiles = filesFor(DetectRepeat("tmux-256color", "/tmp/tmux", nullptr), "-tmux");
  const std::vector<std::string> xtermFiles = filesFor(DetectRepeat("xterm-256color", nullptr, "XTerm(379)"), "-xterm");
  const std::string script = std::string(ZINTRA_BENCH_DIR) + "/xtermjs_feed.mjs";
  const bench::EmulatorRun runs[] = {
      bench::MeasureXtermJs(script, xtermJsFiles, console::kRows, console::kColumns, 3 * repeats),
      bench::MeasureTmux(tmuxFiles, console::kRows, console::kColumns, repeats),
      bench::MeasureXterm(xtermFiles, console::kRows, console::kColumns, repeats)};
  for (const bench::EmulatorRun& run : runs)
    for (const char* workload : {"reader-tour", "form"}) {
      bench::EmulatorFigures e{workload, run.emulator, run.note};
      for (std::size_t i = 0; i < streams.size(); ++i) {
        if (streams[i].workload != workload) continue;
        (streams[i].peer ? e.Of(*streams[i].peer) : e.ours) = run.cpuNs[i];
      }
      e.pairedRatioToNcursesBest = PairedRatio(run, streams, workload);
      report.emulators.push_back(e);
    }
  fs::remove_all(dir);
}

struct Options {
  int repeats = 5;
  bool callgrind = true, process = true, fade = true, emulators = true, scaling = true;
};

// The command line; none: a word it does not take (the usage printed).
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc) o.repeats = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--quick") == 0) { o.repeats = 1; o.callgrind = o.emulators = false; }
    else if (std::strcmp(argv[i], "--no-callgrind") == 0) o.callgrind = false;
    else if (std::strcmp(argv[i], "--no-emulators") == 0) o.emulators = false;
    else if (std::strcmp(argv[i], "--no-scaling") == 0) o.scaling = false;
    else if (std::strcmp(argv[i], "--no-process") == 0) o.process = false;
    else if (std::strcmp(argv[i], "--no-fade") == 0) o.fade = false;
    else {
      std::fprintf(stderr,
                   "usage: %s [--quick] [--repeats N] [--no-callgrind] [--no-emulators] [--no-scaling] "
                   "[--no-process] [--no-fade]\n",
                   argv[0]);
      return std::nullopt;
    }
  }
  if (o.repeats < 1) o.repeats = 1;
  return o;
}

// libvterm is always there: its figures come with every run.
void AddLibvterm(bench::Report& report) {
  for (const bench::ModeFigures& m : report.modes) {
    if (m.mode != bench::ColourMode::Palette256) continue;
    bench::EmulatorFigures e{m.workload, "libvterm", ""};
    e.ours = m.vtermCpuNs;
    for (const bench::PeerFigures& p : m.peers)
      if (p.measured) e.Of(p.id) = p.vtermCpuNs;
    report.emulators.push_back(e);
  }
}

// Made-up frames of more and more changed cells on two terminal sizes (on
// the reader's busiest screen), and the fades (on the form's).
void MeasureScaling(bench::Report& report, const bench::RunOptions& options, const bench::Recording& reader,
                    const bench::Recording& form) {
  bench::RunOptions made = options;
  made.oldNcurses = false;
  made.keepStreams = false;
  const console::Display& base = Busiest(reader);
  for (auto [rows, columns] : {std::pair{console::kRows, console::kColumns}, std::pair{80, 250}}) {
    made.terminalRows = rows;
    made.terminalColumns = columns;
    for (bool runs : {false, true})
      for (int count : bench::kScalingCounts) {
        if (runs && count == console::kCellCount) continue;  // the same as scattered
        report.scaling.push_back(
            bench::RunRenderers(bench::ScalingFrames(base, count, runs), bench::ColourMode::Palette256, made));
      }
  }
  made.terminalRows = console::kRows;
  made.terminalColumns = console::kColumns;
  const bench::Recording fades = bench::FadeFrames(Busiest(form));
  for (bench::ColourMode mode : {bench::ColourMode::TrueColour, bench::ColourMode::Palette256})
    report.fades.push_back(bench::RunRenderers(fades, mode, made));
  report.paletteFadeFrameBytes = PaletteFadeFrameBytes(fades);
}

// Instructions a frame, ours and the old ncurses reference's, by callgrind.
void AddInstructionCounts(bench::Report& report, const std::string& self) {
  const auto counts = bench::CountInstructions(self, report.instructionsNote);
  for (bench::ModeFigures& m : report.modes) {
    const std::string prefix = m.workload + "/" + bench::ModeName(m.mode) + "/";
    const auto ours = counts.find(prefix + "ours"), theirs = counts.find(prefix + "ncurses");
    if (ours == counts.end() || theirs == counts.end() || m.frames == 0) continue;
    m.instructionsPerFrame = ours->second / static_cast<double>(m.frames);
    m.ncursesInstructionsPerFrame = theirs->second / static_cast<double>(m.frames);
  }
}

// The programs themselves, beside this one: their first frames and the
// reader at rest.
void ProbePrograms(bench::Report& report, const std::string& self) {
  const fs::path bin = fs::path(self).parent_path();
  report.processMeasured = true;
  report.process = bench::ProbeReaderProcess((bin / "reader").string(), 5);
  for (const char* program : {"reader", "applyform"})
    report.firstFrames.push_back({program, bench::FirstFrameMs((bin / program).string(), true, 5),
                                  bench::FirstFrameMs((bin / program).string(), false, 5)});
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");  // ncursesw writes UTF-8 only in a UTF-8 locale
  if (argc > 1 && std::strcmp(argv[1], "--callgrind-worker") == 0) return bench::CallgrindWorker();
  if (argc > 2 && std::strcmp(argv[1], "--first-frame-of") == 0) {  // any build's program, for before/after
    std::printf("%s: %.2f ms answering the colour queries, %.2f ms answering only Device Attributes\n", argv[2],
                bench::FirstFrameMs(argv[2], true, 9), bench::FirstFrameMs(argv[2], false, 9));
    return 0;
  }
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;

  bench::Report report;
  const bench::Recording recordings[] = {bench::RecordReaderTour(), bench::RecordForm()};
  bench::RunOptions run;
  run.repeats = options->repeats;
  report.timerOverheadNs = run.timerOverheadNs = bench::TimerOverheadNs(bench::kTimerOverheadSamples);
  for (const bench::Recording& r : recordings) {
    Check(r);
    for (bench::ColourMode mode : {bench::ColourMode::TrueColour, bench::ColourMode::Palette256,
                                   bench::ColourMode::Ansi16})
      report.modes.push_back(bench::RunRenderers(r, mode, run));
  }
  AddLibvterm(report);
  // tmux's and xterm's figures move by up to half between feeds: seven
  // feeds of each stream, read as paired ratios.
  if (options->emulators) MeasureEmulators(report, 7);
  if (options->scaling) MeasureScaling(report, run, recordings[0], recordings[1]);
  for (bench::ModeFigures& m : report.modes) {  // the streams have been fed
    m.stream.clear();
    m.asciiRepeatStream.clear();
    m.noRepeatStream.clear();
    for (bench::PeerFigures& p : m.peers) p.stream.clear();
  }

  const std::string self = OwnPath();
  if (options->callgrind)
    AddInstructionCounts(report, self);
  else
    report.instructionsNote = "not counted (--no-callgrind or --quick)";
  if (options->process) ProbePrograms(report, self);
  if (options->fade) {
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
