#!/usr/bin/env bash
# Runs the libFuzzer harnesses for a given time each, several at once, and
# sums up each one's executions and findings (crashes, leaks, timeouts,
# out-of-memory). CI runs them for a fixed number of inputs instead
# (`tools/test.sh --fuzz`); this is the long run.
#
#   tools/fuzz.sh [seconds-each] [parallel] [harness...]
#
# Defaults: 600 seconds each, 6 at once, every harness in tests/fuzz. The
# inputs each run grows stay in build-fuzz/fuzz-runs/<name>/corpus; findings
# land beside them. Exits 1 when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
parallel=${2:-6}
shift $(( $# < 2 ? $# : 2 ))
if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for source in tests/fuzz/*_fuzz.cpp; do
    name=${source##*/}
    harnesses+=("${name%_fuzz.cpp}")
  done
fi

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DZINTRA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$parallel" --target fuzzers >/dev/null

runs=$build/fuzz-runs
mkdir -p "$runs"
run_one() {
  local name=$1 seconds=$2 runs=$3 build=$4
  local dir=$runs/$name
  rm -rf "$dir" && mkdir -p "$dir/corpus"
  local binary
  binary=$(find "$build" -name "${name}_fuzz" -type f -perm -u+x | head -n 1)
  # -timeout: one input taking 10 s counts as a hang; the RSS limit as a leak
  # that grows without end.
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/" "$dir/corpus" "tests/fuzz/corpus/$name" >"$dir/log" 2>&1 || true
}
export -f run_one
printf '%s\n' "${harnesses[@]}" |
  xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$runs" "$build"

found=0
printf '%-12s %14s %8s %6s %9s %5s\n' harness executions crashes leaks timeouts ooms
for name in "${harnesses[@]}"; do
  dir=$runs/$name
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | tail -n 1 | grep -o '[0-9]*$' || echo 0)
  count() { find "$dir" -maxdepth 1 -name "$1-*" | wc -l; }
  crashes=$(count crash) leaks=$(count leak) timeouts=$(count timeout) ooms=$(count oom)
  printf '%-12s %14s %8s %6s %9s %5s\n' "$name" "$executions" "$crashes" "$leaks" "$timeouts" "$ooms"
  [ $((crashes + leaks + timeouts + ooms)) -eq 0 ] || found=1
done
exit "$found"
