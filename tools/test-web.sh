#!/usr/bin/env bash
# The browser edition's page tests: builds the site (tools/build-web.sh) and
# the native programs the pages are compared with, then runs the tests in
# headless chromium over a local HTTP server and through nginx, then
# Lighthouse.
# `tools/test-web.sh [native-build-dir]` (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
jobs="${ZINTRA_JOBS:-$(nproc)}"
tools/install-deps.sh  # emscripten, chromium, and Playwright from the lockfile
cmake --build "$build" -j"$jobs" --target web_frame_dump applyform
ZINTRA_JOBS="$jobs" tools/build-web.sh
ZINTRA_NATIVE_BIN="$PWD/$build/bin" node --test tests/web/page/ </dev/null
# Lighthouse times the page: alone, once nothing else runs.
node --test tests/web/lighthouse/ </dev/null
