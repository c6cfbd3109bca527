// The benchmark's output: a table for people (Markdown, so RESULTS.md can
// hold it as printed), one JSON line per workload and colour mode, and the
// goals with the figures that meet or miss them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/fade_probe.h"
#include "bench/process_probes.h"
#include "bench/renderer_runs.h"

namespace bench {

struct Report {
  std::vector<ModeFigures> modes;
  std::string instructionsNote;  // empty when callgrind counted
  bool processMeasured = false;
  ProcessFigures process;
  bool fadeMeasured = false;
  FadeFigures fade;
  long peakRssKb = 0;
};

void PrintTable(std::FILE* out, const Report& report);
void PrintJsonLines(std::FILE* out, const Report& report);
void PrintGoals(std::FILE* out, const Report& report);

}  // namespace bench
