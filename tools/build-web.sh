#!/usr/bin/env bash
# Builds the browser edition into build-web/site/: the page (web/), the two
# programs as WebAssembly, and the font's notice. Serve that folder with any
# static file server, e.g. `python3 -m http.server -d build-web/site`.
#
#   tools/build-web.sh [ISSUE-DIR]
#
# builds it with the issue in ISSUE-DIR (a folder as `issuec new` makes it)
# instead of reader/issue, as `cmake -DZINTRA_ISSUE=DIR` does for the
# programs.
#
# The issue compiler and the font generator run at build time, so they are
# built for this machine first (build-web/host) and handed to the Emscripten
# build (build-web/wasm).
set -euo pipefail
issue=(-DZINTRA_ISSUE=)  # an earlier run's issue must not stay in the cache
if [ $# -gt 0 ]; then
  [ -f "$1/manifest.txt" ] || { echo "build-web.sh: $1 holds no manifest.txt (make an issue with issuec new $1)" >&2; exit 2; }
  issue=(-DZINTRA_ISSUE="$(cd "$1" && pwd)")
fi
cd "$(dirname "$0")/.."

jobs="${ZINTRA_JOBS:-$(nproc)}"
host=build-web/host
wasm=build-web/wasm
site=build-web/site

flags=()
[ -n "${CI:-}" ] && flags+=(-DZINTRA_WERROR=ON)

# The host tools build as in the main build (its default type, where they are tested).
cmake -S . -B "$host" "${flags[@]}" -DZINTRA_TESTS=OFF -DZINTRA_BENCH=OFF >/dev/null
cmake --build "$host" -j"$jobs" --target issuec vgafont

# Debian's emscripten finds its JavaScript helpers (acorn, ...) only there.
export NODE_PATH=/usr/share/nodejs
# Release: RelWithDebInfo would ship the debug information, thirty times the code.
emcmake cmake -S . -B "$wasm" "${flags[@]}" "${issue[@]}" -DZINTRA_ISSUE_DIR= -DCMAKE_BUILD_TYPE=Release -DZINTRA_TESTS=OFF -DZINTRA_BENCH=OFF \
  -DZINTRA_HOST_ISSUEC="$PWD/$host/bin/issuec" -DZINTRA_HOST_VGAFONT="$PWD/$host/bin/vgafont" >/dev/null
cmake --build "$wasm" -j"$jobs" --target reader_page applyform_page reader_kit_page

rm -rf "$site"
mkdir -p "$site"
cp web/* "$site"/
cp "$wasm"/bin/reader.js "$wasm"/bin/reader.wasm "$wasm"/bin/applyform.js "$wasm"/bin/applyform.wasm "$site"/
cp console/web/LICENSE.libansilove "$site"/
# The web kit: the same site with a reader that takes its issue from
# issue.bin when the page starts it; `issuec web DIR OUT` adds the issue.
kit=build-web/kit
rm -rf "$kit"
mkdir -p "$kit"
cp web/* console/web/LICENSE.libansilove "$kit"/
cp "$wasm"/kit/reader.js "$wasm"/kit/reader.wasm "$wasm"/bin/applyform.js "$wasm"/bin/applyform.wasm "$kit"/
echo "built $site: serve it with any static file server, e.g. python3 -m http.server -d $site 8000"
