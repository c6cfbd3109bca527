#!/usr/bin/env bash
# The issue kit's goals, measured: `issuec check` on an issue (the real one
# and a fresh `issuec new` one), the preview's redraw after a save (from the
# file written to the pane showing it, in tmux), and the three commands from
# nothing to a previewed issue. Prints one line per figure; see
# bench/ISSUE-KIT.md for the latest results.
#
#   bench/issue-kit.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
issuec="$PWD/${1:-build}/bin/issuec"
[ -x "$issuec" ] || { echo "no $issuec: build it first (cmake --build build --target issuec)" >&2; exit 2; }
work=$(mktemp -d)
socket="issue-kit-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
now_us() { echo $(( $(date +%s%N) / 1000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { sort -n | tail -1; }

# 1. check, 21 runs each.
"$issuec" new "$work/new" >/dev/null
for issue in reader/issue "$work/new"; do
  times=()
  for _ in $(seq 21); do
    start=$(now_us)
    "$issuec" check "$issue" >/dev/null
    times+=($(( $(now_us) - start )))
  done
  echo "check $issue: median $(printf '%s\n' "${times[@]}" | median) us, max $(printf '%s\n' "${times[@]}" | maximum) us"
done

# 2. and 3. From nothing: new, check, preview; then ten saves while the
# preview shows entry 3.
start=$(now_ms)
"$issuec" new "$work/issue8" >/dev/null
"$issuec" check "$work/issue8" >/dev/null
tmux -L "$socket" new-session -d -x 80 -y 25 "LC_ALL=C.UTF-8 TERM=xterm-256color '$issuec' preview '$work/issue8' about"
until tmux -L "$socket" capture-pane -p 2>/dev/null | grep -q "Entry 3: about the magazine"; do sleep 0.005; done
echo "new, check and preview to the first frame of entry 3: $(( $(now_ms) - start )) ms"

redraws=()
for n in $(seq 10); do
  sleep 0.3  # a pause between saves, as when one edits
  marker="saved-$n-$$"
  sed -i "3s/.*/$marker/" "$work/issue8/03-about.txt"
  start=$(now_ms)
  until tmux -L "$socket" capture-pane -p | grep -q "$marker"; do sleep 0.005; done
  redraws+=($(( $(now_ms) - start )))
done
echo "preview redraw after a save: median $(printf '%s\n' "${redraws[@]}" | median) ms, max $(printf '%s\n' "${redraws[@]}" | maximum) ms (${redraws[*]})"
