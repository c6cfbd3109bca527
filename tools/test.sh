#!/usr/bin/env bash
# Builds everything and runs every test. `tools/test.sh --sanitize` does the
# same in a separate build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags+=(-DZINTRA_SANITIZE=ON -DZINTRA_BENCH=OFF)
fi
[ -n "${CI:-}" ] && flags+=(-DZINTRA_WERROR=ON)

tools/install-deps.sh
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600
