#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config   # the build
  libgtest-dev                # unit tests
  clang libclang-rt-14-dev    # the fuzzers (libFuzzer)
  libbenchmark-dev            # the terminal benchmark's harness
  libvterm-dev                # a real terminal emulator that checks what we send
  libansilove-dev ansilove    # renders ANSI art and screens to PNG
  libgd-dev                   # decodes ansilove's PNGs in the picture comparison test
  libncurses-dev              # the benchmark's reference renderer
  tmux                        # end-to-end tests in a real terminal
  valgrind                    # instruction counts in the benchmark
  util-linux                  # setpriv, setsid
  dpkg-dev file               # dpkg-shlibdeps: the Debian package's library versions
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
