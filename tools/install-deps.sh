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
  libgd-dev                   # reads PNGs: the picture comparison test, the web font generator and its tests
  libncurses-dev              # the benchmark's reference renderer
  ncurses-term                # xterm-direct, for ncurses in 24-bit colour
  libtermbox-dev libtickit-dev  # the benchmark's further peers
  xterm xvfb                  # the benchmark's terminal cost in xterm
  tmux                        # end-to-end tests in a real terminal
  valgrind                    # instruction counts in the benchmark
  util-linux                  # setpriv, setsid
  bsdutils                    # script: the pseudo-terminal of the palette tests
  python3                     # tools/soak.sh: random keys, a pseudo-terminal
  dpkg-dev file               # dpkg-shlibdeps: the Debian package's library versions
  lintian                     # checks the Debian package (tools/lint-package.sh)
  emscripten                  # the browser edition (WebAssembly)
  chromium                    # the page tests, headless
  brotli zopfli               # the web edition's precompressed .br and .gz files
  nginx-light libnginx-mod-http-brotli-static  # the page tests serve the site as docs/nginx-site.conf does
  openssh-server openssh-client  # the issue over SSH: sshd and ssh in its tests and tools/serve-ssh.sh
  python3-asyncssh            # many SSH clients at once: the limits' tests, the SSH load benchmark
)
# The page tests run on node and npm. A node from elsewhere (say, NodeSource)
# brings its own npm, which Debian's npm package would conflict with.
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -q
  # Only the servers' programs are wanted (sshd, nginx: the tests start
  # their own on loopback ports): the packages' own services are kept from
  # starting (a policy-rc.d for the install) where no policy is in place.
  policy=""
  if [[ " ${missing[*]} " =~ " "(openssh-server|nginx-light)" " ]] && [ ! -e /usr/sbin/policy-rc.d ]; then
    policy=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 0755 "$policy"
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { [ -z "$policy" ] || $sudo rm -f "$policy"; exit 1; }
  [ -z "$policy" ] || $sudo rm -f "$policy"
fi

# The npm packages of the page tests and of the benchmark (headless
# xterm.js) as their lockfiles pin them (npm ci), again only once a lockfile
# has changed.
for npm_dir in "$(dirname "$0")/../tests/web" "$(dirname "$0")/../bench"; do
  if ! cmp -s "$npm_dir/package-lock.json" "$npm_dir/node_modules/.installed-lock"; then
    (cd "$npm_dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$npm_dir/package-lock.json" "$npm_dir/node_modules/.installed-lock"
  fi
done
