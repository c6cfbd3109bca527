// The benchmark's output: tables for people (Markdown, so RESULTS.md can
// hold them as printed), the goals with the figures that meet or miss
// them, and JSON lines for machines.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/emulator_probes.h"
#include "bench/fade_probe.h"
#include "bench/process_probes.h"
#include "bench/renderer_runs.h"

namespace bench {

// The streams fed into the real emulators, for one workload.
struct EmulatorFigures {
  std::string workload;
  std::string emulator;
  std::string note;  // why a figure is missing
  // CPU ns over the whole stream; -1: not measured.
  std::int64_t ours = -1;
  std::array<std::int64_t, kPeerCount> peers{-1, -1, -1};  // in kPeers' order
  std::int64_t Of(PeerId id) const { return peers[Index(id)]; }
  std::int64_t& Of(PeerId id) { return peers[Index(id)]; }
  // tmux and xterm: ours over ncurses-best's as the median of the ratios of
  // the two feeds made one right after the other, each repeat (the machine's
  // state moves their figures by half between repeats, alike for both
  // feeds of a pair); -1 where the emulator gives one figure a stream.
  double pairedRatioToNcursesBest = -1;
};

struct FirstFrame {
  std::string program;
  double answeringColoursMs = -1, onlyDeviceAttributesMs = -1;
};

struct Report {
  std::vector<ModeFigures> modes;     // the recorded workloads
  std::vector<ModeFigures> scaling;   // made-up frames, 256 colours
  std::vector<ModeFigures> fades;     // 640 fade frames, per mode
  std::vector<EmulatorFigures> emulators;
  std::vector<FirstFrame> firstFrames;
  std::int64_t paletteFadeFrameBytes = -1;  // -1: no palette mode
  std::string instructionsNote;  // empty when callgrind counted
  bool processMeasured = false;
  ProcessFigures process;
  bool fadeMeasured = false;
  FadeFigures fade;
  long peakRssKb = 0;
  std::int64_t timerOverheadNs = 0;  // an empty timed region, taken off every per-frame median
};

void PrintTable(std::FILE* out, const Report& report);
void PrintJsonLines(std::FILE* out, const Report& report);
void PrintGoals(std::FILE* out, const Report& report);

}  // namespace bench
