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
cmake --build "$build" -j"$jobs" --target web_frame_dump applyform issuec
ZINTRA_JOBS="$jobs" tools/build-web.sh
ZINTRA_NATIVE_BIN="$PWD/$build/bin" node --test tests/web/page/ </dev/null
# The web kit given the same issue by `issuec web` shows what the site built
# with it shows: the reader's page tests again, on the kit's site.
kit_site=build-web/kit-site
rm -rf "$kit_site"
ZINTRA_WEB_KIT="$PWD/build-web/kit" "$build"/bin/issuec web reader/issue "$kit_site" >/dev/null
ZINTRA_WEB_SITE="$PWD/$kit_site" ZINTRA_NATIVE_BIN="$PWD/$build/bin" node --test tests/web/page/reader.test.mjs </dev/null
# Lighthouse times the page: alone, once nothing else runs.
node --test tests/web/lighthouse/ </dev/null
