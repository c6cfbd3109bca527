#include "bench/report.h"

namespace bench {
namespace {

double Ratio(double a, double b) { return b > 0 ? a / b : 0; }

double PerFrame(double total, std::size_t frames) {
  return frames > 0 ? total / static_cast<double>(frames) : 0;
}

std::uint64_t AllocationsAfterStartup(const ModeFigures& m) {
  return m.programAllocationsToEnd + m.rendererAllocations;
}

const ModeFigures* Find(const Report& r, const std::string& workload, ColourMode mode) {
  for (const ModeFigures& m : r.modes)
    if (m.workload == workload && m.mode == mode) return &m;
  return nullptr;
}

void Goal(std::FILE* out, const char* what, bool met, const std::string& figure) {
  std::fprintf(out, "- %s: %s (%s)\n", what, met ? "met" : "MISSED", figure.c_str());
}

std::string Format(const char* format, double a, double b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

}  // namespace

void PrintTable(std::FILE* out, const Report& r) {
  std::fprintf(out,
               "| workload | mode | frames | bytes | B/frame | ncurses | naive | lower bound | "
               "÷ ncurses | ÷ lower bound | CPU ns/frame | ncurses ns/frame | CPU ÷ ncurses | "
               "instr/frame | ncurses instr/frame | allocations |\n");
  std::fprintf(out, "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const ModeFigures& m : r.modes) {
    std::fprintf(out, "| %s | %s | %zu | %llu | %.0f | %llu | %llu | %llu | %.2f | %.2f | %lld | %lld | %.2f | ",
                 m.workload.c_str(), ModeName(m.mode), m.frames,
                 static_cast<unsigned long long>(m.bytes), PerFrame(static_cast<double>(m.bytes), m.frames),
                 static_cast<unsigned long long>(m.ncursesBytes),
                 static_cast<unsigned long long>(m.naiveBytes),
                 static_cast<unsigned long long>(m.lowerBoundBytes),
                 Ratio(static_cast<double>(m.bytes), static_cast<double>(m.ncursesBytes)),
                 Ratio(static_cast<double>(m.bytes), static_cast<double>(m.lowerBoundBytes)),
                 static_cast<long long>(m.cpuNsPerFrame), static_cast<long long>(m.ncursesCpuNsPerFrame),
                 Ratio(static_cast<double>(m.cpuNsPerFrame), static_cast<double>(m.ncursesCpuNsPerFrame)));
    if (m.instructionsPerFrame >= 0)
      std::fprintf(out, "%.0f | %.0f | ", m.instructionsPerFrame, m.ncursesInstructionsPerFrame);
    else
      std::fprintf(out, "– | – | ");
    std::fprintf(out, "%llu |\n", static_cast<unsigned long long>(AllocationsAfterStartup(m)));
  }
  std::fprintf(out, "\nWhere the bytes go (ours / ncurses):\n\n");
  for (const ModeFigures& m : r.modes)
    std::fprintf(out, "- %s %s: ours %s / ncurses %s; lower bound when scrolling is allowed %llu\n",
                 m.workload.c_str(), ModeName(m.mode), m.breakdown.c_str(), m.ncursesBreakdown.c_str(),
                 static_cast<unsigned long long>(m.scrollLowerBoundBytes));
  std::fprintf(out, "\n");
  if (!r.instructionsNote.empty()) std::fprintf(out, "Instructions: %s.\n\n", r.instructionsNote.c_str());
  if (r.processMeasured) {
    const ProcessFigures& p = r.process;
    if (p.ok) {
      std::fprintf(out,
                   "Start to first frame (pty 80x25, TERM=xterm-256color): reader %.2f ms, cat of the "
                   "same %zu bytes %.2f ms (median).\n",
                   p.readerFirstFrameMs, p.firstFrameBytes, p.catFirstFrameMs);
    } else {
      std::fprintf(out, "Start to first frame: not measured (%s).\n", p.note.c_str());
    }
    if (p.firstFrameBytes > 0)
      std::fprintf(out,
                   "CPU while the reader waits for a key for 2 s: %.0f ms utime+stime (scheduler "
                   "runtime %.3f ms); reader peak memory %ld kB.\n",
                   p.idleCpuMs, p.idleCpuRuntimeMs, p.readerPeakKb);
  }
  if (r.fadeMeasured)
    std::fprintf(out,
                 "Fade on the real clock: %d frames in %.1f ms (64 frames at 70 Hz: 914.3 ms, %+.2f%%), "
                 "CPU %.2f ms (%.2f%% of a core), %llu bytes.\n",
                 r.fade.frames, r.fade.wallMs, 100.0 * (r.fade.wallMs / 914.2857 - 1), r.fade.cpuMs,
                 100.0 * Ratio(r.fade.cpuMs, r.fade.wallMs), static_cast<unsigned long long>(r.fade.bytes));
  std::fprintf(out, "Peak memory of the benchmark (maxrss): %ld kB.\n\n", r.peakRssKb);
}

void PrintJsonLines(std::FILE* out, const Report& r) {
  for (const ModeFigures& m : r.modes) {
    std::fprintf(out,
                 "{\"workload\":\"%s\",\"mode\":\"%s\",\"frames\":%zu,\"bytes\":%llu,"
                 "\"bytes_per_frame\":%.1f,\"ncurses_bytes\":%llu,\"naive_bytes\":%llu,"
                 "\"lower_bound_bytes\":%llu,\"scroll_lower_bound_bytes\":%llu,\"ratio_to_ncurses\":%.4f,\"ratio_to_lower_bound\":%.4f,"
                 "\"cpu_ns_per_frame\":%lld,\"ncurses_cpu_ns_per_frame\":%lld,",
                 m.workload.c_str(), ModeName(m.mode), m.frames, static_cast<unsigned long long>(m.bytes),
                 PerFrame(static_cast<double>(m.bytes), m.frames),
                 static_cast<unsigned long long>(m.ncursesBytes), static_cast<unsigned long long>(m.naiveBytes),
                 static_cast<unsigned long long>(m.lowerBoundBytes),
                 static_cast<unsigned long long>(m.scrollLowerBoundBytes),
                 Ratio(static_cast<double>(m.bytes), static_cast<double>(m.ncursesBytes)),
                 Ratio(static_cast<double>(m.bytes), static_cast<double>(m.lowerBoundBytes)),
                 static_cast<long long>(m.cpuNsPerFrame), static_cast<long long>(m.ncursesCpuNsPerFrame));
    if (m.instructionsPerFrame >= 0)
      std::fprintf(out, "\"instructions_per_frame\":%.0f,\"ncurses_instructions_per_frame\":%.0f,",
                   m.instructionsPerFrame, m.ncursesInstructionsPerFrame);
    else
      std::fprintf(out, "\"instructions_per_frame\":null,\"ncurses_instructions_per_frame\":null,");
    std::fprintf(out,
                 "\"allocations_after_startup\":%llu,\"program_allocations\":%llu,"
                 "\"program_allocations_in_key_loop\":%llu,"
                 "\"renderer_allocations\":%llu,\"peak_rss_kb\":%ld}\n",
                 static_cast<unsigned long long>(AllocationsAfterStartup(m)),
                 static_cast<unsigned long long>(m.programAllocationsToEnd),
                 static_cast<unsigned long long>(m.programAllocations),
                 static_cast<unsigned long long>(m.rendererAllocations), r.peakRssKb);
  }
}

void PrintGoals(std::FILE* out, const Report& r) {
  std::fprintf(out, "Goals (reported, not asserted):\n");
  if (const ModeFigures* m = Find(r, "reader-tour", ColourMode::Palette256)) {
    const double toCurses = Ratio(static_cast<double>(m->bytes), static_cast<double>(m->ncursesBytes));
    const double toBound = Ratio(static_cast<double>(m->bytes), static_cast<double>(m->lowerBoundBytes));
    Goal(out, "reader tour, 256 colours: bytes <= 0.7 x ncurses", toCurses <= 0.7, Format("%.3f x", toCurses));
    Goal(out, "reader tour, 256 colours: bytes <= 1.25 x lower bound", toBound <= 1.25,
         Format("%.3f x", toBound));
    const double cpu = Ratio(static_cast<double>(m->cpuNsPerFrame), static_cast<double>(m->ncursesCpuNsPerFrame));
    Goal(out, "reader tour, 256 colours: CPU per frame <= 0.5 x ncurses", cpu <= 0.5, Format("%.3f x", cpu));
    if (m->instructionsPerFrame >= 0) {
      const double instr = Ratio(m->instructionsPerFrame, m->ncursesInstructionsPerFrame);
      Goal(out, "reader tour, 256 colours: instructions per frame <= 0.5 x ncurses", instr <= 0.5,
           Format("%.3f x", instr));
    }
  }
  std::uint64_t allocations = 0, inLoops = 0, inRenderer = 0;
  for (const ModeFigures& m : r.modes) {
    allocations += AllocationsAfterStartup(m);
    inLoops += m.programAllocations;
    inRenderer += m.rendererAllocations;
  }
  Goal(out, "no heap allocation after start-up", allocations == 0,
       Format("%.0f in the programs' key loops and our renderer's frames, ", static_cast<double>(inLoops + inRenderer)) +
           Format("%.0f at the programs' ends",
                  static_cast<double>(allocations - inLoops - inRenderer)));
  if (r.fadeMeasured) {
    const double off = 100.0 * (r.fade.wallMs / 914.2857 - 1);
    const double core = 100.0 * Ratio(r.fade.cpuMs, r.fade.wallMs);
    Goal(out, "fade within 3% of 0.914 s", off >= -3 && off <= 3, Format("%+.2f%%", off));
    Goal(out, "fade uses <= 5% of a core", core <= 5, Format("%.2f%%", core));
  }
  if (r.processMeasured && r.process.firstFrameBytes > 0)
    Goal(out, "no CPU while waiting for a key", r.process.idleCpuMs == 0,
         Format("%.0f ms utime+stime in 2 s, runtime %.3f ms", r.process.idleCpuMs, r.process.idleCpuRuntimeMs));
  std::fprintf(out, "\n");
}

}  // namespace bench
