#!/usr/bin/env bash
# tools/serve-ssh.sh [PORT]: serves this build's issue over SSH on
# 127.0.0.1, as the shipped configuration would (the set-up command, the
# sshd drop-in, zintra-session), from a private sshd whose host key and
# state live under build/ssh/. Try it with `ssh -p PORT zintra@127.0.0.1`.
# Ctrl-C (or SIGTERM) stops sshd and every session it started, and removes
# the account again if this script made it. Needs root (sshd logs in
# another account). Without PORT a free one is chosen; it is written to
# the state directory's `port` file once sshd listens.
#
# For the tests and the benchmark: ZINTRA_SSH_STATE (the state directory),
# ZINTRA_SSH_ACCOUNT (the account, default zintra), ZINTRA_SSH_SETTINGS
# (settings lines that replace the defaults below, e.g. "idle_limit = 2s"),
# ZINTRA_SSH_MAX_STARTUPS (sshd's MaxStartups, default 10:30:100).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZINTRA_BUILD:-$root/build}
state=${ZINTRA_SSH_STATE:-$build/ssh}
account=${ZINTRA_SSH_ACCOUNT:-zintra}
port=${1:-}
fail() { echo "serve-ssh: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || fail "must run as root: sshd logs in the account $account"
[ -x /usr/sbin/sshd ] || fail "no /usr/sbin/sshd: apt-get install openssh-server (tools/install-deps.sh does)"
for program in zintra-session zintra-ssh-setup reader applyform; do
  [ -x "$build/bin/$program" ] || fail "no $build/bin/$program: build first (cmake --build build)"
done

# The programs are copied where the account can reach them, whatever the
# permissions of the tree they were built in.
mkdir -p "$state"
chmod 0755 "$state"
install -d -m 0755 "$state/bin"
for program in zintra-session zintra-ssh-setup reader applyform; do
  install -m 0755 "$build/bin/$program" "$state/bin/$program"
done
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$state/bin/zintra-session" 2>/dev/null; then
  fail "$state is not reachable by other accounts; set ZINTRA_SSH_STATE to a directory under /tmp"
fi

settings=$state/session.conf
extra=${ZINTRA_SSH_SETTINGS:-}
{
  echo "# written by tools/serve-ssh.sh"
  while read -r name value; do
    printf '%s\n' "$extra" | grep -Eq "^[[:space:]]*$name[[:space:]]*=" || echo "$name = $value"
  done <<LINES
account $account
operator_group $account-ops
session_program $state/bin/zintra-session
sessions_directory $state/sessions
spool_directory $state/spool
slots_directory $state/slots
LINES
  [ -z "$extra" ] || printf '%s\n' "$extra"
} > "$settings.new"
chmod 0644 "$settings.new"
mv "$settings.new" "$settings"

made_account=no
getent passwd "$account" >/dev/null || made_account=yes
"$state/bin/zintra-ssh-setup" --settings "$settings" --sshd-config-dir "$state/sshd_config.d" >/dev/null

[ -e "$state/host_ed25519" ] || ssh-keygen -q -t ed25519 -N '' -C zintra-serve-ssh -f "$state/host_ed25519"
install -d -m 0755 /run/sshd  # sshd's privilege separation directory

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

write_config() {
  cat > "$state/sshd_config" <<CONFIG
# written by tools/serve-ssh.sh: only the account $account, only here
ListenAddress 127.0.0.1
Port $1
HostKey $state/host_ed25519
PidFile $state/sshd.pid
AllowUsers $account
UsePAM yes
PubkeyAuthentication no
KbdInteractiveAuthentication no
PasswordAuthentication no
AuthorizedKeysFile none
MaxStartups ${ZINTRA_SSH_MAX_STARTUPS:-10:30:100}
MaxAuthTries 2
LoginGraceTime 20s
PrintMotd no
PrintLastLog no
Banner none
# As Debian's own configuration has it (ForceCommand takes its place).
Subsystem sftp /usr/lib/openssh/sftp-server
Include $state/sshd_config.d/*.conf
CONFIG
}

listener=""
# Every process under the listener, deepest first.
descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}
# Whether any of the processes still runs (an ended one whose parent has
# not waited for it yet does not).
running() {
  local pid state
  for pid in "$@"; do
    state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1)
    [ -n "$state" ] && [ "$state" != Z ] && return 0
  done
  return 1
}
stop() {
  trap - INT TERM EXIT
  if [ -n "$listener" ]; then
    local pids
    pids="$(descendants "$listener") $listener"
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    for _ in $(seq 50); do
      running $pids || break
      sleep 0.05
    done
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
  fi
  rm -f "$state/port"
  if [ "$made_account" = yes ]; then
    "$state/bin/zintra-ssh-setup" --settings "$settings" --sshd-config-dir "$state/sshd_config.d" --remove >/dev/null || true
    groupdel "$account-ops" 2>/dev/null || true
  fi
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A port found free can be taken before sshd binds it: then another.
for attempt in 1 2 3 4 5; do
  chosen=${port:-$(free_port)}
  write_config "$chosen"
  /usr/sbin/sshd -t -f "$state/sshd_config" || fail "sshd refuses $state/sshd_config"
  /usr/sbin/sshd -D -f "$state/sshd_config" -E "$state/sshd.log" &
  listener=$!
  for _ in $(seq 100); do
    kill -0 "$listener" 2>/dev/null || break
    if (exec 3<>"/dev/tcp/127.0.0.1/$chosen") 2>/dev/null; then
      echo "[127.0.0.1]:$chosen $(cut -d' ' -f1,2 "$state/host_ed25519.pub")" > "$state/known_hosts"
      echo "$chosen" > "$state/port.new" && mv "$state/port.new" "$state/port"
      echo "serving the issue on 127.0.0.1:$chosen: ssh -p $chosen $account@127.0.0.1 (Ctrl-C stops)"
      wait "$listener" || true
      listener=""
      exit 0
    fi
    sleep 0.05
  done
  kill "$listener" 2>/dev/null || true
  wait "$listener" 2>/dev/null || true
  listener=""
  [ -z "$port" ] || fail "sshd could not listen on port $port (see $state/sshd.log)"
done
fail "sshd could not listen (see $state/sshd.log)"
