#!/usr/bin/env bash
# Builds the browser edition into build-web/site/: the page (web/) with the
# issue's text, share picture and icons (tools/webissue), the two programs as
# WebAssembly, the service worker and the font's notice. The scripts, styles
# and WebAssembly get content-hashed names (cached for a year; the page and
# sw.js revalidate), and every file but the PNGs a .gz (zopfli) and a .br
# (brotli) beside it.
# docs/nginx-site.conf serves it; any static file server will do for a try,
# e.g. `python3 -m http.server -d build-web/site`.
#
#   tools/build-web.sh [ISSUE-DIR]
#
# builds it with the issue in ISSUE-DIR (a folder as `issuec new` makes it)
# instead of reader/issue, as `cmake -DZINTRA_ISSUE=DIR` does for the
# programs.
#
# The issue compiler, the font generator and webissue run at build time, so
# they are built for this machine first (build-web/host; webissue with the
# same issue as the site's reader) and handed to the Emscripten build
# (build-web/wasm).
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
cmake -S . -B "$host" "${flags[@]}" "${issue[@]}" -DZINTRA_ISSUE_DIR= -DZINTRA_TESTS=OFF -DZINTRA_BENCH=OFF >/dev/null
cmake --build "$host" -j"$jobs" --target issuec vgafont webissue

# Debian's emscripten finds its JavaScript helpers (acorn, ...) only there.
export NODE_PATH=/usr/share/nodejs
# Release: RelWithDebInfo would ship the debug information, thirty times the code.
emcmake cmake -S . -B "$wasm" "${flags[@]}" "${issue[@]}" -DZINTRA_ISSUE_DIR= -DCMAKE_BUILD_TYPE=Release -DZINTRA_TESTS=OFF -DZINTRA_BENCH=OFF \
  -DZINTRA_HOST_ISSUEC="$PWD/$host/bin/issuec" -DZINTRA_HOST_VGAFONT="$PWD/$host/bin/vgafont" >/dev/null
cmake --build "$wasm" -j"$jobs" --target reader_page applyform_page reader_kit_page

rm -rf "$site"
mkdir -p "$site"
"$host"/bin/webissue web/index.html "$site"
cp web/zintra.js web/zintra.css web/manifest.webmanifest console/web/LICENSE.libansilove "$site"/
cp "$wasm"/bin/reader.js "$wasm"/bin/reader.wasm "$wasm"/bin/applyform.js "$wasm"/bin/applyform.wasm "$site"/

# Content-hashed names, each file after those it names: the modules, then
# the page's script (which names them), then the style sheet.
cd "$site"
hashed=()
for file in reader.wasm applyform.wasm reader.js applyform.js zintra.js zintra.css; do
  name=${file%.*}.$(sha256sum "$file" | cut -c1-12).${file##*.}
  mv "$file" "$name"
  pattern=$(printf '%s' "$file" | sed 's/\./\\./g')
  for namer in index.html reader.js applyform.js zintra.js; do
    if [ -f "$namer" ]; then sed -i "s/\b$pattern\b/$name/g" "$namer"; fi
  done
  hashed+=("$name")
done

# The service worker: this build's files and a version made of them all.
files=(./ LICENSE.libansilove manifest.webmanifest title.png icon.svg icon-192.png icon-512.png "${hashed[@]}")
version=$(cat index.html "${hashed[@]}" manifest.webmanifest | sha256sum | cut -c1-12)
list=$(printf "'%s', " "${files[@]}")
sed -e "s/BUILD_VERSION/$version/" -e "s|BUILD_FILES|[${list%, }]|" ../../web/sw.js > sw.js

for file in *; do
  case $file in *.png) continue ;; esac
  zopfli "$file"  # gzip's format, some 4% smaller than gzip -9
  brotli -q 11 -k -f "$file"
done
cd - >/dev/null
# The web kit: the same site with a reader that takes its issue from
# issue.bin when the page starts it; `issuec web DIR OUT` adds the issue.
kit=build-web/kit
rm -rf "$kit"
mkdir -p "$kit"
# Its page is the template, without this issue's text and pictures, and no
# service worker (that lists a build's files).
cp web/index.html web/zintra.js web/zintra.css web/manifest.webmanifest console/web/LICENSE.libansilove "$kit"/
cp "$wasm"/kit/reader.js "$wasm"/kit/reader.wasm "$wasm"/bin/applyform.js "$wasm"/bin/applyform.wasm "$kit"/
echo "built $site: serve it as docs/nginx-site.conf shows, or try it with python3 -m http.server -d $site 8000"
