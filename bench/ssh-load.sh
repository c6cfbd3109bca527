#!/usr/bin/env bash
# bench/ssh-load.sh [CONCURRENT [CHURN [CHURN_AT_ONCE]]]: the issue over SSH
# under load on this machine (as root): tools/serve-ssh.sh's sshd with
# MaxStartups raised to 1000:30:2000 for the run (sshd's default,
# 10:30:100, drops connections in a crowd) and the session limits raised
# to match, then bench/ssh_load.py's clients. Defaults: 1000 at once, a
# churn of 10,000, 50 at a time. Figures in bench/RESULTS.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
concurrent=${1:-1000}
churn=${2:-10000}
at_once=${3:-50}
state=$(mktemp -d /tmp/zintra-ssh-load-XXXXXX)
account=zintra-load
export ZINTRA_SSH_STATE=$state ZINTRA_SSH_ACCOUNT=$account
export ZINTRA_SSH_MAX_STARTUPS=${ZINTRA_SSH_MAX_STARTUPS:-1000:30:2000}
export ZINTRA_SSH_SETTINGS="sessions_per_address = 100000
sessions_in_all = 100000"
ulimit -n "$(ulimit -Hn)"  # a descriptor or two a session in the clients
"$root/tools/serve-ssh.sh" > "$state.serve.log" 2>&1 &
server=$!
trap 'kill -TERM $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$state" "$state.serve.log"' EXIT
for _ in $(seq 600); do [ -e "$state/port" ] && break; sleep 0.05; done
[ -e "$state/port" ] || { cat "$state.serve.log"; exit 1; }
# ZINTRA_LOAD_DIRECT=1: the reader as the ForceCommand itself, as deployed by
# hand before zintra-session (no relay, no limits, no own directory).
if [ -n "${ZINTRA_LOAD_DIRECT:-}" ]; then
  usermod --shell /bin/sh "$account"
  sed -i "s|^\tForceCommand .*|\tForceCommand $state/bin/reader|" "$state"/sshd_config.d/*.conf
  kill -HUP "$(cat "$state/sshd.pid")"
  sleep 1
fi
/usr/bin/python3 -W ignore "$root/bench/ssh_load.py" "$state" "$account" "$concurrent" "$churn" "$at_once" "${ZINTRA_LOAD_CLIENTS:-8}"
