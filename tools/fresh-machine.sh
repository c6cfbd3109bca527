#!/usr/bin/env bash
# Sets the project up as a newcomer would on a fresh Debian 12: a minimal root
# (debootstrap --variant=minbase) with only cmake, g++, make and git, the
# committed tree in /root/zintra (mode 0700, like a clone in root's home),
# then the README's two set-up commands exactly as written there, then the
# Debian package installed and removed again. Needs root (or sudo).
#
# Output goes to build/fresh-machine.log; the tail is shown on failure. The
# downloaded base system and packages are kept in /var/cache/zintra-fresh-machine
# so that a second run downloads nothing; an empty cache works too.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=CI "$0" "$@"; fi

suite=bookworm
name=zintra
cache=/var/cache/zintra-fresh-machine
mkdir -p build "$cache/archives"
log=$PWD/build/fresh-machine.log
: >"$log"
started=$(date +%s)

step() { echo "== $*" >>"$log"; }
fail() {
  echo "fresh-machine: $*" >&2
  echo "--- last lines of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# Where this machine gets a suite from: the URI of its first "deb" source
# for it, in one-line (sources.list) or deb822 (*.sources) form.
source_of_this_machine() {  # source_of_this_machine <suite>
  local suite=$1 f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) awk -v suite="$suite" '
          function flush() {
            if ((" " types " ") ~ / deb / && (" " suites " ") ~ (" " suite " ") && uri != "") print uri
            types = ""; suites = ""; uri = ""
          }
          /^[ \t]*$/ { flush(); next }
          tolower($1) == "types:" { $1 = ""; types = $0 }
          tolower($1) == "uris:" { uri = $2 }
          tolower($1) == "suites:" { $1 = ""; suites = $0 }
          END { flush() }' "$f" ;;
      *) awk -v suite="$suite" '
          $1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
            if ($(i + 1) == suite) print $i
          }' "$f" ;;
    esac
  done | sed -n 1p  # reads to the end: no broken pipe under pipefail
}
mirror=${MIRROR:-$(source_of_this_machine "$suite")}
mirror=${mirror:-http://deb.debian.org/debian}

top=$(mktemp -d /var/tmp/zintra-fresh-machine.XXXXXX)
root=$top/system
mounted=()

# Ends what still runs inside the root (a tmux server a test left behind),
# unmounts in reverse order, and removes the root only once nothing is
# mounted below it.
cleanup() {
  local status=$?
  set +e
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
  done
  if grep -q " $top/" /proc/self/mountinfo; then
    echo "fresh-machine: still mounted below $top; not removed" >&2
  else
    rm -rf --one-file-system "$top"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in_root() {  # mount_in_root <target below the root> <mount arguments...>
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

# Runs a shell command in the root as a fresh login would have it, with no
# terminal and no input. In the background, so that a signal to this script
# ends the wait and the clean-up runs at once.
in_root() {
  setsid -w chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 "${extra_env[@]}" /bin/sh -c "$1" </dev/null &
  wait $!
}

if ! command -v debootstrap >/dev/null; then
  step "apt-get install debootstrap (on this machine)"
  { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap; } \
    >>"$log" 2>&1 || fail "cannot install debootstrap"
fi
base=$cache/$suite-minbase-$(dpkg --print-architecture).tgz
if [ ! -s "$base" ]; then
  step "downloading the base system from $mirror"
  debootstrap --variant=minbase --make-tarball="$base.part" "$suite" "$top/download" "$mirror" >>"$log" 2>&1 ||
    fail "debootstrap could not download the base system"
  mv "$base.part" "$base"
  rm -rf "$top/download"
fi
step "installing the base system"
debootstrap --variant=minbase --unpack-tarball="$base" "$suite" "$root" "$mirror" >>"$log" 2>&1 ||
  fail "debootstrap could not install the base system"

# As a fresh install has them: the release, and its updates and security
# fixes where this machine has them too.
{
  echo "deb $mirror $suite main"
  for extra in "$suite-updates" "$suite-security"; do
    uri=$(source_of_this_machine "$extra")
    [ -z "$uri" ] || echo "deb $uri $extra main"
  done
} >"$root/etc/apt/sources.list"
# The network as this machine has it: its name servers, and the certificate
# authorities it trusts beyond Debian's (a proxy of its own), for whatever in
# the root installs ca-certificates and for node, which reads only its own.
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
extra_env=()
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  extra_env+=(NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt)
fi
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs -o ro sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm
mount_in_root /var/cache/apt/archives --bind "$cache/archives"

step "apt-get install cmake g++ make git"
in_root 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends cmake g++ make git' \
  >>"$log" 2>&1 || fail "cannot install cmake g++ make git"

step "copying the committed tree to /root/$name"
mkdir -m 0700 "$root/root/$name"
git archive --format=tar HEAD | tar -x -C "$root/root/$name"
chmod 0700 "$root/root" "$root/root/$name"

# The README's set-up commands: the indented lines of its quick start.
mapfile -t commands < <(git show HEAD:README.md |
  awk '/^## /{inside = /^## Quick start/} inside && /^    [^ ]/{sub(/^    /, ""); print}')
[ ${#commands[@]} -eq 2 ] || fail "expected two commands in the README's quick start, found ${#commands[@]}"

# Keys piped in: Left, Enter (00h 4Bh 0Dh); the bar wraps to "Quit", which
# ends the reader with its farewell.
step "${commands[0]}"
in_root "cd /root/$name && printf '\\000\\113\\015' | { ${commands[0]}; }" >>"$log" 2>&1 ||
  fail "the README's first command failed: ${commands[0]}"
step "${commands[1]}"
in_root "cd /root/$name && ${commands[1]}" >>"$log" 2>&1 ||
  fail "the README's second command failed: ${commands[1]}"

step "cmake --install, and the Debian package installed and removed"
in_root "set -ex
  cd /root/$name/build
  cmake --install . --prefix /tmp/prefix
  test -x /tmp/prefix/bin/reader && test -x /tmp/prefix/bin/applyform
  test -f /tmp/prefix/share/man/man1/reader.1.gz && test -f /tmp/prefix/share/man/man1/applyform.1.gz
  grep -q top-picks /tmp/prefix/share/bash-completion/completions/reader
  cpack -G DEB
  deb=\$(ls zintra_*.deb)
  version=\$(dpkg-deb -f \"\$deb\" Version)
  dpkg -i \"\$deb\"
  reader --version | grep -F \"\$version\"
  applyform --version | grep -F \"\$version\"
  test -f /usr/share/man/man1/reader.1.gz && test -f /usr/share/man/man1/applyform.1.gz
  dpkg-deb --fsys-tarfile \"\$deb\" | tar -t | sed 's,^\\./,/,; /\\/\$/d' > /tmp/files
  # The issue over SSH: installing it switches nothing on (no account, no
  # drop-in for sshd), and zintra-session serves SSH sessions only.
  ssh_deb=\$(ls zintra-ssh_*.deb)
  dpkg -i \"\$ssh_deb\"
  if getent passwd zintra || ls /etc/ssh/sshd_config.d/zintra-*.conf 2>/dev/null; then exit 1; fi
  test -f /usr/share/man/man8/zintra-session.8.gz && test -x /usr/sbin/zintra-ssh-setup
  status=0; zintra-session </dev/null || status=\$?; test \"\$status\" -eq 1
  # The README's set-up: the account and the drop-in, accepted by sshd; run
  # twice, then taken away again.
  zintra-ssh-setup && zintra-ssh-setup
  getent passwd zintra | grep -q ':/usr/bin/zintra-session\$'
  test -f /etc/ssh/sshd_config.d/zintra-zintra.conf && /usr/sbin/sshd -t
  zintra-ssh-setup --remove
  if getent passwd zintra; then exit 1; fi
  dpkg -r zintra-ssh
  dpkg -r zintra
  left=\$(while read -r f; do [ ! -e \"\$f\" ] || echo \"\$f\"; done < /tmp/files)
  [ -z \"\$left\" ] || { echo \"left after dpkg -r: \$left\"; exit 1; }
  ! dpkg-query -W -f='\${Status}\\n' zintra 2>/dev/null | grep -q 'ok installed'" \
  >>"$log" 2>&1 || fail "the Debian package did not install and remove cleanly"

echo "fresh-machine: passed in $(($(date +%s) - started)) s (log: build/fresh-machine.log)"
