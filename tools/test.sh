#!/usr/bin/env bash
# Builds everything and runs every test. `tools/test.sh --sanitize` does the
# same in a separate build with AddressSanitizer and UndefinedBehaviorSanitizer;
# `tools/test.sh --fuzz` builds and runs only the fuzzers, with Clang.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
flags=()
targets=()
tests=()
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  flags+=(-DZINTRA_SANITIZE=ON -DZINTRA_BENCH=OFF)
elif [ "${1:-}" = "--fuzz" ]; then
  # libFuzzer comes with Clang; the fuzzers bring their own sanitizers.
  build=build-fuzz
  flags+=(-DZINTRA_BENCH=OFF)
  export CC=clang CXX=clang++
  targets+=(--target fuzzers)
  tests+=(-R '^fuzz\.')
fi
[ -n "${CI:-}" ] && flags+=(-DZINTRA_WERROR=ON)

tools/install-deps.sh
cmake -S . -B "$build" "${flags[@]}"
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 "${tests[@]}"
# The browser edition's page tests and lintian on the Debian package, on
# the plain build only.
if [ "$build" = build ]; then
  tools/test-web.sh "$build"
  tools/lint-package.sh "$build"
fi
