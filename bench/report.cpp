/*
 * Turns one filled-in Report into three kinds of text on the caller's stdio stream: Markdown
 * tables, JSON lines, and a list of goals met or missed. The Report is only read: ratios,
 * per-frame averages and worst cases are worked out from its fields while printing, through the
 * small helpers at the top that all three outputs share. Where a figure is tested for being
 * absent, the tables show a dash or a reason, the JSON a null or no entry, and the goals no line.
 * The table sections must run in their fixed order, since one leaves its last line open for the
 * next to finish.
 */
#include "bench/report.h"

#include "bench/cpu_clock.h"

namespace bench {
namespace {

// A divisor of zero or less gives 0, so no infinity or NaN reaches a table or a JSON number. The
// integer overloads convert before dividing: 3 over 4 is 0.75, where integer division would give
// 0. Both arguments must have the same signedness, as a signed and an unsigned one together make
// the call ambiguous.
double Ratio(double a, double b) { return b > 0 ? a / b : 0; }
double Ratio(std::int64_t a, std::int64_t b) { return Ratio(static_cast<double>(a), static_cast<double>(b)); }
double Ratio(std::uint64_t a, std::uint64_t b) { return Ratio(static_cast<double>(a), static_cast<double>(b)); }

// With no frames the average is 0 instead of a division by zero.
double PerFrame(double total, std::size_t frames) {
  return frames > 0 ? total / static_cast<double>(frames) : 0;
}

// Takes the program's count up to its end, not programAllocations, which covers the key loop only;
// PrintJsonLines writes that one in a field of its own. The goal on heap allocation sums this same
// figure.
std::uint64_t AllocationsAfterStartup(const ModeFigures& m) {
  return m.programAllocationsToEnd + m.rendererAllocations;
}

// Searches the recorded workloads only, not the scaling cases or the fades, and returns the first
// match. The pointer leads into r.modes, so it holds only while that vector is left alone; null
// means the workload was not run in that mode.
const ModeFigures* Find(const Report& r, const std::string& workload, ColourMode mode) {
  for (const ModeFigures& m : r.modes)
    if (m.workload == workload && m.mode == mode) return &m;
  return nullptr;
}

// The format may use up to three conversions and they must be for doubles (%f and its kin), since
// doubles are what is passed on; callers with integers cast them first. Arguments the format does
// not use are ignored by printf. Text beyond 199 characters is cut off, not written past the
// buffer.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Writes one Markdown list item and nothing more: a missed goal changes no state and stops
// nothing. The figure is given in both cases, so a reader sees how near the limit it was.
void Goal(std::FILE* out, const std::string& what, bool met, const std::string& figure) {
  std::fprintf(out, "- %s: %s (%s)\n", what.c_str(), met ? "met" : "MISSED", figure.c_str());
}

// "123" or "–" when the peer has no figure.
std::string Bytes(const PeerFigures* p) {
  // Null means the mode has no entry for this peer, an unmeasured entry that it did not run. Both
  // give the dash, so callers can pass the result of Peer() without a check.
  return p != nullptr && p->measured ? std::to_string(p->bytes) : "–";
}
// The median comes first and the mean in brackets, as in "1200 (1350)", matching the column
// headings and the way our own figures are laid out.
std::string Cpu(const PeerFigures* p) {
  return p != nullptr && p->measured ? std::to_string(p->cpuNsPerFrame) + " (" + std::to_string(p->cpuNsMean) + ")"
                                     : "–";
}
// Negative is the mark for "not measured"; 0 is a real figure and is printed.
std::string Number(std::int64_t value) { return value >= 0 ? std::to_string(value) : "–"; }
// Unlike Ratio, a missing side or a zero divisor gives a dash and not 0. So 300 against 400 gives
// "0.75", 0 against 400 gives "0.00", and -1 against 400 gives the dash.
std::string RatioText(std::int64_t a, std::int64_t b) {
  return a >= 0 && b > 0 ? Format("%.2f", Ratio(a, b)) : "–";
}



// Bytes a workload takes, ours beside every peer and the floors.
void PrintBytes(std::FILE* out, const Report& r) {
  std::fprintf(out, "### Bytes\n\n");
  // The heading, the alignment row and the row format below must agree on fourteen columns, in the
  // same order; a new column means a change in all three and in the arguments.
  std::fprintf(out,
               "| workload | mode | frames | ours | ncurses at its best | termbox | tickit | naive | text floor | "
               "text and colour floor | ÷ ncurses-best | ÷ text floor | ÷ text and colour floor | worst frame ÷ afresh "
               "|\n"
               "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const ModeFigures& m : r.modes) {
    const PeerFigures* best = m.Peer(PeerId::NcursesBest);
    // The c_str() pointers belong to temporary strings, which live until the end of this whole
    // statement, so fprintf may read them. Keeping such a pointer in a variable for a later
    // statement would leave it dangling.
    std::fprintf(out, "| %s | %s | %zu | %llu | %s | %s | %s | %llu | %llu | %llu | %s | %.2f | %.2f | %.2f |\n",
                 m.workload.c_str(), ModeName(m.mode), m.frames, static_cast<unsigned long long>(m.bytes),
                 Bytes(best).c_str(), Bytes(m.Peer(PeerId::Termbox)).c_str(), Bytes(m.Peer(PeerId::Tickit)).c_str(),
                 static_cast<unsigned long long>(m.naiveBytes), static_cast<unsigned long long>(m.textFloorBytes),
                 static_cast<unsigned long long>(m.colourFloorBytes),
                 best != nullptr && best->measured ? Format("%.2f", Ratio(m.bytes, best->bytes)).c_str() : "–",
                 Ratio(m.bytes, m.textFloorBytes), Ratio(m.bytes, m.colourFloorBytes), m.maxFrameOverFullRedraw);
  }
  // Takes a pointer to a member of ModeFigures, so one loop can list either of the two REP
  // variants' byte counts, for each mode as " workload mode bytes;".
  auto sizes = [&](std::uint64_t ModeFigures::*bytes) {
    for (const ModeFigures& m : r.modes)
      std::fprintf(out, " %s %s %llu;", m.workload.c_str(), ModeName(m.mode),
                   static_cast<unsigned long long>(m.*bytes));
  };
  std::fprintf(out, "\nOurs uses REP for any glyph, as sent to a terminal whose REP costs it less than the glyphs "
                    "(libvterm; foot and kitty); where only ASCII repeats (tmux), ours sends:");
  sizes(&ModeFigures::asciiRepeatBytes);
  std::fprintf(out, " with no REP (xterm, where each repeated glyph is drawn on its own, and xterm.js, where REP "
                    "costs more than the glyphs; any terminal not known to repeat), ours sends:");
  // This paragraph ends without a newline; the two that PrintCpu starts with close it and leave
  // the blank line before the next heading.
  sizes(&ModeFigures::noRepeatBytes);
}

// Each renderer's CPU a frame.
void PrintCpu(std::FILE* out, const Report& r) {
  std::fprintf(out, "\n\n### Renderer CPU per frame (ns, median (mean))\n\n");
  std::fprintf(out,
               "| workload | mode | ours | ncurses at its best | termbox | tickit | ÷ ncurses-best | nothing changed | "
               "slowest frame | a screen afresh | worst frame ÷ its afresh | instr/frame | ncurses (before) instr/frame | "
               "allocations |\n"
               "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const ModeFigures& m : r.modes) {
    const PeerFigures* best = m.Peer(PeerId::NcursesBest);
    // Starts a row that is finished in three steps: these eleven cells, then the two instruction
    // cells, then the allocations and the newline. The string ends in an open "| " for that
    // reason.
    std::fprintf(out, "| %s | %s | %lld (%lld) | %s | %s | %s | %s | %lld | %lld | %lld | %.2f | ", m.workload.c_str(),
                 ModeName(m.mode), static_cast<long long>(m.cpuNsPerFrame), static_cast<long long>(m.cpuNsMean),
                 Cpu(best).c_str(),
                 Cpu(m.Peer(PeerId::Termbox)).c_str(), Cpu(m.Peer(PeerId::Tickit)).c_str(),
                 best != nullptr && best->measured ? RatioText(m.cpuNsPerFrame, best->cpuNsPerFrame).c_str() : "–",
                 static_cast<long long>(m.unchangedFrameCpuNs), static_cast<long long>(m.maxFrameCpuNs),
                 static_cast<long long>(m.fullRedrawCpuNs), m.maxFrameCpuOverFullRedraw);
    // Our count alone decides for both cells, as -1 stands for a run without callgrind. Either
    // branch must write exactly two cells, or the allocations would land under the wrong heading.
    if (m.instructionsPerFrame >= 0)
      std::fprintf(out, "%.0f | %.0f | ", m.instructionsPerFrame, m.ncursesInstructionsPerFrame);
    else
      std::fprintf(out, "– | – | ");
    std::fprintf(out, "%llu |\n", static_cast<unsigned long long>(AllocationsAfterStartup(m)));
  }

  // The words "here and below" count on this section coming before the others that print CPU
  // medians. The subtraction is already in the figures; here the cost is only reported.
  std::fprintf(out,
               "\nEvery CPU median here and below has the timer's own cost taken off: an empty timed region (two "
               "reads of the thread's CPU clock, a system call) took %lld ns, the median of %d on the same thread "
               "in this run.\n",
               static_cast<long long>(r.timerOverheadNs), kTimerOverheadSamples);
}

// Whether each peer's stream leaves our final screen.
void PrintFinalScreens(std::FILE* out, const Report& r) {
  std::fprintf(out, "\n### The same final screen\n\nEach stream fed into libvterm, its last screen against ours:\n\n");
  for (const ModeFigures& m : r.modes)
    for (const PeerFigures& p : m.peers) {
      // The note has two meanings: for a peer that did not run it is the reason, for one that ran
      // it describes the first cell that differs. This test must come first to pick the right
      // wording.
      if (!p.measured) {
        std::fprintf(out, "- %s %s %s: not run (%s)\n", m.workload.c_str(), ModeName(m.mode), p.name.c_str(),
                     p.note.c_str());
        continue;
      }
      if (p.screenDifferences == 0)
        std::fprintf(out, "- %s %s %s: same\n", m.workload.c_str(), ModeName(m.mode), p.name.c_str());
      else
        std::fprintf(out, "- %s %s %s: %d cells differ, first %s\n", m.workload.c_str(), ModeName(m.mode),
                     p.name.c_str(), p.screenDifferences, p.note.c_str());
    }
}

// What each stream costs the terminal.
void PrintEmulators(std::FILE* out, const Report& r) {
  std::fprintf(out, "\n### The terminal's CPU for each stream (ns over the whole workload, 256 colours)\n\n");
  std::fprintf(out,
               "| workload | emulator | ours | ncurses at its best | termbox | tickit | ÷ ncurses-best | ÷ termbox | "
               "÷ tickit |\n|---|---|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const EmulatorFigures& e : r.emulators) {
    // The last %s stands after the closing bar of the ninth cell, so a note trails the row without
    // being a column. It brings its own leading space, and an empty note adds nothing.
    std::fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | %s |%s\n", e.workload.c_str(), e.emulator.c_str(),
                 Number(e.ours).c_str(), Number(e.Of(PeerId::NcursesBest)).c_str(),
                 Number(e.Of(PeerId::Termbox)).c_str(), Number(e.Of(PeerId::Tickit)).c_str(),
                 e.pairedRatioToNcursesBest >= 0 ? Format("%.2f", e.pairedRatioToNcursesBest).c_str()
                                                 : RatioText(e.ours, e.Of(PeerId::NcursesBest)).c_str(),
                 RatioText(e.ours, e.Of(PeerId::Termbox)).c_str(), RatioText(e.ours, e.Of(PeerId::Tickit)).c_str(),
                 e.note.empty() ? "" : (" " + e.note).c_str());
  }
}

// Made-up frames of more and more changed cells, and the fades.
void PrintScaling(std::FILE* out, const Report& r) {
  std::fprintf(out,
               "\n### Scaling (256 colours, per frame; bytes without the first frame, which draws the whole screen; "
               "ns as median (mean))\n\n");
  std::fprintf(out,
               "| frames | terminal | ours B | ncurses-best B | termbox B | tickit B | ours ns | ncurses-best ns | "
               "termbox ns | tickit ns | worst frame ÷ afresh (bytes) | ours ns ÷ afresh ns | worst frame ÷ its "
               "afresh (ns) |\n"
               "|---|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  // One row a made-up sequence: the scaling cases, then the fades.
  auto scalingRow = [&](const ModeFigures& m) {
    // The frames after the first: what a change costs, not a first screen.
    auto later = [&](std::uint64_t bytes, std::uint64_t first) {
      // Ten frames of 5000 bytes in all, 1400 of them in the first, give 3600 / 9 = 400. The test
      // for more than one frame also keeps `frames - 1` from wrapping round to a huge count when
      // there are none. `first` must be part of `bytes`, as the subtraction is unsigned.
      return m.frames > 1 ? PerFrame(static_cast<double>(bytes - first), m.frames - 1) : 0.0;
    };
    // Divides by the mode's own frame count, since PeerFigures holds none: the peers draw the same
    // frames as our renderer.
    auto perFrame = [&](const PeerFigures* p) {
      return p != nullptr && p->measured ? Format("%.0f", later(p->bytes, p->firstFrameBytes)) : "–";
    };
    // The last two cells differ in kind. The first of them divides the median frame by the median
    // redraw, two figures over the whole sequence; the second is the worst single frame against a
    // redraw of that same frame's screen. The terminal's size is given as columns by rows, as in
    // 80x25.
    std::fprintf(out, "| %s (%s) | %dx%d | %.0f | %s | %s | %s | %lld (%lld) | %s | %s | %s | %.2f | %.2f | %.2f |\n",
                 m.workload.c_str(), ModeName(m.mode), m.terminalColumns, m.terminalRows,
                 later(m.bytes, m.firstFrameBytes), perFrame(m.Peer(PeerId::NcursesBest)).c_str(),
                 perFrame(m.Peer(PeerId::Termbox)).c_str(), perFrame(m.Peer(PeerId::Tickit)).c_str(),
                 static_cast<long long>(m.cpuNsPerFrame), static_cast<long long>(m.cpuNsMean),
                 Cpu(m.Peer(PeerId::NcursesBest)).c_str(),
                 Cpu(m.Peer(PeerId::Termbox)).c_str(), Cpu(m.Peer(PeerId::Tickit)).c_str(), m.maxFrameOverFullRedraw,
                 Ratio(m.cpuNsPerFrame, m.fullRedrawCpuNs), m.maxFrameCpuOverFullRedraw);
  };
  for (const ModeFigures& m : r.scaling) scalingRow(m);
  for (const ModeFigures& m : r.fades) scalingRow(m);
  // -1 means there was no palette mode, and the sentence is left out; the JSON output writes null
  // in that case.
  if (r.paletteFadeFrameBytes >= 0)
    std::fprintf(out,
                 "\nA fade frame in the palette mode (OSC 4 sets of the entries that changed, no cell): at most %lld "
                 "bytes.\n",
                 static_cast<long long>(r.paletteFadeFrameBytes));
}

// Where the bytes go, ours and ncurses'.
void PrintBreakdown(std::FILE* out, const Report& r) {
  std::fprintf(out, "\n### Where the bytes go\n\n");
  // The breakdowns arrive as ready-made text and are passed through unchanged.
  for (const ModeFigures& m : r.modes)
    std::fprintf(out, "- %s %s: ours %s / ncurses at its best %s\n", m.workload.c_str(), ModeName(m.mode),
                 m.breakdown.c_str(), m.ncursesBestBreakdown.c_str());
}

// The references as the benchmark had them before.
void PrintReferences(std::FILE* out, const Report& r) {
  std::fprintf(out, "\n### The references as the benchmark had them before\n\n");
  std::fprintf(out,
               "| workload | mode | ncurses, every cell, blanks in foreground 0 | its ns/frame | lower bound (changed cells) "
               "| lower bound with one scroll |\n|---|---|--:|--:|--:|--:|\n");
  // ncursesBytes and ncursesCpuNsPerFrame belong to the older way of driving ncurses, with every
  // cell written each frame. The figures at its best are in the peers list, so the two must not be
  // mixed when a ratio is taken.
  for (const ModeFigures& m : r.modes)
    std::fprintf(out, "| %s | %s | %llu | %lld | %llu | %llu |\n", m.workload.c_str(), ModeName(m.mode),
                 static_cast<unsigned long long>(m.ncursesBytes), static_cast<long long>(m.ncursesCpuNsPerFrame),
                 static_cast<unsigned long long>(m.lowerBoundBytes),
                 static_cast<unsigned long long>(m.scrollLowerBoundBytes));
  // The blank line ends the Markdown table, so that what PrintProbes writes next is not read as
  // another row.
  std::fprintf(out, "\n");
}

// The instruction counts' note, and the probes of the programs: first
// frames, the process at rest, the fade on the real clock, memory.
void PrintProbes(std::FILE* out, const Report& r) {
  if (!r.instructionsNote.empty()) std::fprintf(out, "Instructions: %s.\n\n", r.instructionsNote.c_str());
  for (const FirstFrame& f : r.firstFrames)
    std::fprintf(out,
                 "- First frame of %s (pty 80x25, TERM=xterm-256color): %.2f ms on a terminal that answers the "
                 "colour queries, %.2f ms on one that answers only Device Attributes (median).\n",
                 f.program.c_str(), f.answeringColoursMs, f.onlyDeviceAttributesMs);
  // Two separate tests follow. `ok` covers the start-up times alone, while the waiting CPU and
  // peak memory depend on firstFrameBytes, so they can still be printed when the start-up times
  // were not measured.
  if (r.processMeasured) {
    const ProcessFigures& p = r.process;
    if (p.ok)
      std::fprintf(out,
                   "- Start to first frame, no replies at all: reader %.2f ms, cat of the same %zu bytes %.2f ms "
                   "(median).\n",
                   p.readerFirstFrameMs, p.firstFrameBytes, p.catFirstFrameMs);
    else
      std::fprintf(out, "- Start to first frame: not measured (%s).\n", p.note.c_str());
    if (p.firstFrameBytes > 0)
      std::fprintf(out,
                   "- CPU while the reader waits for a key for 2 s: %.0f ms utime+stime (scheduler runtime %.3f ms); "
                   "reader peak memory %ld kB.\n",
                   p.idleCpuMs, p.idleCpuRuntimeMs, p.readerPeakKb);
  }
  // 64 frames at 70 Hz last 64 / 70 s = 914.2857 ms, and the signed percentage is the distance
  // from that: 923.43 ms gives +1.00%. The share of a core is CPU time over wall time, so 9.14 ms
  // of CPU in 914 ms is 1.00%.
  if (r.fadeMeasured)
    std::fprintf(out,
                 "- Fade on the real clock: %d frames in %.1f ms (64 frames at 70 Hz: 914.3 ms, %+.2f%%), CPU %.2f ms "
                 "(%.2f%% of a core), %llu bytes.\n",
                 r.fade.frames, r.fade.wallMs, 100.0 * (r.fade.wallMs / 914.2857 - 1), r.fade.cpuMs,
                 100.0 * Ratio(r.fade.cpuMs, r.fade.wallMs), static_cast<unsigned long long>(r.fade.bytes));
  std::fprintf(out, "- Peak memory of the benchmark (maxrss): %ld kB.\n\n", r.peakRssKb);
}

}  // namespace

// The order is part of the output's form: PrintCpu finishes the line PrintBytes leaves open, and
// its remark on the timer speaks for the sections after it.
void PrintTable(std::FILE* out, const Report& r) {
  PrintBytes(out, r);
  PrintCpu(out, r);
  PrintFinalScreens(out, r);
  PrintEmulators(out, r);
  PrintScaling(out, r);
  PrintBreakdown(out, r);
  PrintReferences(out, r);
  PrintProbes(out, r);
}

// Writes one complete JSON object a line. Names go in as they stand, with no escaping, so
// workload, peer, emulator and program names must hold no quotation mark, backslash or control
// character.
void PrintJsonLines(std::FILE* out, const Report& r) {
  auto modeLine = [&](const ModeFigures& m) {
    const PeerFigures* best = m.Peer(PeerId::NcursesBest);
    // The object is put together by several calls. Each piece but the last ends in a comma and the
    // last one closes the brace, so a new field belongs in a piece before the last, with its
    // comma, or inside the last piece ahead of the brace. The ratio to ncurses here is against the
    // older reference, not ncurses at its best.
    std::fprintf(out,
                 "{\"workload\":\"%s\",\"mode\":\"%s\",\"frames\":%zu,\"bytes\":%llu,"
                 "\"bytes_per_frame\":%.1f,\"ncurses_bytes\":%llu,\"naive_bytes\":%llu,"
                 "\"lower_bound_bytes\":%llu,\"scroll_lower_bound_bytes\":%llu,\"ratio_to_ncurses\":%.4f,"
                 "\"ratio_to_lower_bound\":%.4f,\"cpu_ns_per_frame\":%lld,\"ncurses_cpu_ns_per_frame\":%lld,",
                 m.workload.c_str(), ModeName(m.mode), m.frames, static_cast<unsigned long long>(m.bytes),
                 PerFrame(static_cast<double>(m.bytes), m.frames), static_cast<unsigned long long>(m.ncursesBytes),
                 static_cast<unsigned long long>(m.naiveBytes), static_cast<unsigned long long>(m.lowerBoundBytes),
                 static_cast<unsigned long long>(m.scrollLowerBoundBytes), Ratio(m.bytes, m.ncursesBytes),
                 Ratio(m.bytes, m.lowerBoundBytes), static_cast<long long>(m.cpuNsPerFrame),
                 static_cast<long long>(m.ncursesCpuNsPerFrame));
    // Both branches write the same two keys, with null for a missing count, so each mode's line
    // has the same set of fields.
    if (m.instructionsPerFrame >= 0)
      std::fprintf(out, "\"instructions_per_frame\":%.0f,\"ncurses_instructions_per_frame\":%.0f,",
                   m.instructionsPerFrame, m.ncursesInstructionsPerFrame);
    else
      std::fprintf(out, "\"instructions_per_frame\":null,\"ncurses_instructions_per_frame\":null,");
    // The keys do not follow the member names: "program_allocations" is the count to the program's
    // end, and "program_allocations_in_key_loop" is the member programAllocations. The peak memory
    // is one figure for the whole benchmark, repeated in each mode's line.
    std::fprintf(out,
                 "\"allocations_after_startup\":%llu,\"program_allocations\":%llu,"
                 "\"program_allocations_in_key_loop\":%llu,\"renderer_allocations\":%llu,\"peak_rss_kb\":%ld,",
                 static_cast<unsigned long long>(AllocationsAfterStartup(m)),
                 static_cast<unsigned long long>(m.programAllocationsToEnd),
                 static_cast<unsigned long long>(m.programAllocations),
                 static_cast<unsigned long long>(m.rendererAllocations), r.peakRssKb);
    if (best != nullptr && best->measured)
      std::fprintf(out, "\"ncurses_best_bytes\":%llu,\"ncurses_best_cpu_ns_per_frame\":%lld,",
                   static_cast<unsigned long long>(best->bytes), static_cast<long long>(best->cpuNsPerFrame));
    else
      std::fprintf(out, "\"ncurses_best_bytes\":null,\"ncurses_best_cpu_ns_per_frame\":null,");
    std::fprintf(out,
                 "\"text_floor_bytes\":%llu,\"colour_floor_bytes\":%llu,\"max_frame_bytes_over_full_redraw\":%.4f,\"unchanged_frame_cpu_ns\":%lld,"
                 "\"max_frame_cpu_over_full_redraw\":%.4f}\n",
                 static_cast<unsigned long long>(m.textFloorBytes), static_cast<unsigned long long>(m.colourFloorBytes),
                 m.maxFrameOverFullRedraw, static_cast<long long>(m.unchangedFrameCpuNs), m.maxFrameCpuOverFullRedraw);
  };
  // A peer that did not run gets no line at all, unlike the nulls modeLine writes for ncurses at
  // its best.
  auto peerLines = [&](const ModeFigures& m) {
    for (const PeerFigures& p : m.peers)
      if (p.measured)
        std::fprintf(out, "{\"workload\":\"%s\",\"mode\":\"%s\",\"peer\":\"%s\",\"bytes\":%llu,\"cpu_ns_per_frame\":%lld}\n",
                     m.workload.c_str(), ModeName(m.mode), p.name.c_str(), static_cast<unsigned long long>(p.bytes),
                     static_cast<long long>(p.cpuNsPerFrame));
  };
  std::fprintf(out, "{\"timer_overhead_ns\":%lld}\n", static_cast<long long>(r.timerOverheadNs));
  // Two passes, so the lines for the modes stay together ahead of the lines for their peers.
  for (const ModeFigures& m : r.modes) modeLine(m);
  for (const ModeFigures& m : r.modes) peerLines(m);
  for (const EmulatorFigures& e : r.emulators) {
    // A line needs both sides of the comparison; one with either missing is left out. Termbox and
    // tickit have no part in these lines, so their figures do not matter here.
    if (e.ours < 0 || e.Of(PeerId::NcursesBest) < 0) continue;
    std::fprintf(out, "{\"workload\":\"%s\",\"emulator\":\"%s\",\"ours_cpu_ns\":%lld,\"ncurses_best_cpu_ns\":%lld%s}\n",
                 e.workload.c_str(), e.emulator.c_str(), static_cast<long long>(e.ours),
                 static_cast<long long>(e.Of(PeerId::NcursesBest)),
                 e.pairedRatioToNcursesBest >= 0
                     ? Format(",\"paired_ratio_to_ncurses_best\":%.4f", e.pairedRatioToNcursesBest).c_str()
                     : "");
  }
  for (const FirstFrame& f : r.firstFrames)
    std::fprintf(out, "{\"program\":\"%s\",\"first_frame_ms_no_colour_replies\":%.3f}\n", f.program.c_str(),
                 f.onlyDeviceAttributesMs);
  if (r.paletteFadeFrameBytes >= 0)
    std::fprintf(out, "{\"workload\":\"fade-640\",\"fade_frame_bytes_palette\":%lld}\n",
                 static_cast<long long>(r.paletteFadeFrameBytes));
  else
    std::fprintf(out, "{\"workload\":\"fade-640\",\"fade_frame_bytes_palette\":null}\n");
}

void PrintGoals(std::FILE* out, const Report& r) {
  std::fprintf(out, "Goals (reported, not asserted):\n");
  // These goals are set for two recorded workloads in 256 colours only. One that was not run is
  // passed over without a line, neither met nor missed.
  for (const char* workload : {"reader-tour", "form"}) {
    const ModeFigures* m = Find(r, workload, ColourMode::Palette256);
    if (m == nullptr) continue;
    const std::string name = std::string(workload) + ", 256 colours: ";
    const PeerFigures* best = m->Peer(PeerId::NcursesBest);
    // Without a measured ncurses there is nothing to compare with, so both goals are left out.
    // With it, 4800 bytes against 10000 gives 0.480 and meets the first, and 300 ns against 2400
    // ns gives 0.125 and meets the second.
    if (best != nullptr && best->measured) {
      const double bytes = Ratio(m->bytes, best->bytes);
      Goal(out, name + "bytes <= 0.5 x ncurses at its best", bytes <= 0.5, Format("%.3f x", bytes));
      const double cpu = Ratio(m->cpuNsPerFrame, best->cpuNsPerFrame);
      Goal(out, name + "renderer CPU per frame <= 0.15 x ncurses at its best", cpu <= 0.15, Format("%.3f x", cpu));
    }
    // Drawn left to right, colour alone takes most of what the text floor
    // leaves: the goal stands against the floor with colour.
    const double floor = Ratio(m->bytes, m->colourFloorBytes);
    Goal(out, name + "bytes <= 1.2 x the text and colour floor", floor <= 1.2, Format("%.3f x", floor));
    // The limit of 1 us is compared in nanoseconds, and the figure is a median with the timer's
    // own cost already taken off.
    Goal(out, name + "a frame in which nothing changed <= 1 us", m->unchangedFrameCpuNs <= 1000,
         Format("%.0f ns", static_cast<double>(m->unchangedFrameCpuNs)));
    for (const EmulatorFigures& e : r.emulators) {
      // Stricter than the JSON output, which lets a zero through: Ratio turns a zero divisor into
      // 0, which would count here as a goal met. The workload is compared by its text, as one side
      // is a std::string.
      if (e.workload != workload || e.ours < 0 || e.Of(PeerId::NcursesBest) <= 0) continue;
      const double ratio = e.pairedRatioToNcursesBest >= 0 ? e.pairedRatioToNcursesBest : Ratio(e.ours, e.Of(PeerId::NcursesBest));
      Goal(out, name + "terminal CPU in " + e.emulator + " <= 0.6 x ncurses at its best", ratio <= 0.6,
           Format("%.3f x", ratio));
    }
  }
  double worstBytes = 0, worstCpu = 0;
  std::string worstBytesAt, worstCpuAt;
  // Keeps the highest byte ratio and the highest CPU ratio apart, as they may come from different
  // frames, each with a description of where it was found. The comparison is strict, so of equal
  // ratios the first one seen is named.
  auto look = [&](const ModeFigures& m) {
    if (m.maxFrameOverFullRedraw > worstBytes) {
      worstBytes = m.maxFrameOverFullRedraw;
      worstBytesAt = m.workload + " " + ModeName(m.mode);
    }
    if (m.maxFrameCpuOverFullRedraw > worstCpu) {
      worstCpu = m.maxFrameCpuOverFullRedraw;
      worstCpuAt = m.workload + " " + ModeName(m.mode) + " " + std::to_string(m.terminalColumns) + "x" +
                   std::to_string(m.terminalRows) + " frame " + std::to_string(m.maxFrameCpuOverFullRedrawAt) +
                   ": " + std::to_string(m.maxFrameCpuOverFullRedrawOurs) + " ns against " +
                   std::to_string(m.maxFrameCpuOverFullRedrawAfresh) + " ns afresh";
    }
  };
  // The worst case is sought over all three groups, as the scaling cases and fades can hold a
  // dearer frame than the recorded workloads. Both totals must be complete before the two goals
  // below are printed.
  for (const ModeFigures& m : r.modes) look(m);
  for (const ModeFigures& m : r.scaling) look(m);
  for (const ModeFigures& m : r.fades) look(m);
  // A ratio of exactly 1.0 still meets the goal: a frame may cost as much as a full redraw, but no
  // more.
  Goal(out, "no frame costs more bytes than drawing its screen afresh", worstBytes <= 1.0,
       Format("worst %.2f x, ", worstBytes) + worstBytesAt);
  Goal(out,
       "no frame costs more CPU than drawing its screen afresh (each frame's median over the median of a new "
       "renderer drawing that frame's screen, the worst frame)",
       worstCpu <= 1.0, Format("worst %.2f x, ", worstCpu) + worstCpuAt);
  if (r.paletteFadeFrameBytes >= 0)
    Goal(out, "a fade frame <= 400 bytes in the palette mode", r.paletteFadeFrameBytes <= 400,
         Format("%.0f bytes", static_cast<double>(r.paletteFadeFrameBytes)));
  // The test against 0 is needed because -1 stands for no figure and would otherwise pass as being
  // under 5 ms.
  for (const FirstFrame& f : r.firstFrames)
    Goal(out, f.program + "'s first frame within 5 ms on a terminal that answers only Device Attributes",
         f.onlyDeviceAttributesMs >= 0 && f.onlyDeviceAttributesMs <= 5, Format("%.2f ms", f.onlyDeviceAttributesMs));
  // Sums the recorded workloads only. The goal is exact: a single allocation in any of them misses
  // it.
  std::uint64_t allocations = 0;
  for (const ModeFigures& m : r.modes) allocations += AllocationsAfterStartup(m);
  Goal(out, "no heap allocation after start-up", allocations == 0,
       Format("%.0f in the programs' key loops, our renderer's frames and the programs' ends",
              static_cast<double>(allocations)));
  if (r.fadeMeasured) {
    // The same reckoning as in PrintProbes. The 3% either way allows about 886.9 to 941.7 ms, so a
    // fade that ends too early misses the goal just as a late one does.
    const double off = 100.0 * (r.fade.wallMs / 914.2857 - 1);
    const double core = 100.0 * Ratio(r.fade.cpuMs, r.fade.wallMs);
    Goal(out, "fade within 3% of 0.914 s", off >= -3 && off <= 3, Format("%+.2f%%", off));
    Goal(out, "fade uses <= 5% of a core", core <= 5, Format("%.2f%%", core));
  }
  // Needs the same sign of a first frame as PrintProbes does before it prints these figures. Only
  // utime+stime decides; the scheduler's runtime is shown beside it and may be above 0 while the
  // goal is met.
  if (r.processMeasured && r.process.firstFrameBytes > 0)
    Goal(out, "no CPU while waiting for a key", r.process.idleCpuMs == 0,
         Format("%.0f ms utime+stime in 2 s, runtime %.3f ms", r.process.idleCpuMs, r.process.idleCpuRuntimeMs));
  std::fprintf(out, "\n");
}

}  // namespace bench
