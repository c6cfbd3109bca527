#!/usr/bin/env bash
# Builds the Debian packages from a build tree (default build/) and has
# lintian check them: any error or warning fails (informational tags do not).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
(cd "$build" && rm -f zintra_*.deb zintra-ssh_*.deb && cpack -G DEB > cpack.log)
# The main package and the optional one of the issue over SSH, where built.
for deb in "$build"/zintra_*.deb "$build"/zintra-ssh_*.deb; do
  [ -e "$deb" ] || continue
  status=0
  # Its note that it runs as root (as CI does) is no tag: left out.
  report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
  grep -v '^running with root privileges' <<<"$report" || true
  if [ "$status" -ne 0 ]; then
    echo "lint-package: lintian finds fault with $deb"
    exit 1
  fi
  echo "lint-package: $deb passes lintian"
done
