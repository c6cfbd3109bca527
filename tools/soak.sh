#!/usr/bin/env bash
# A soak: each program gets random keys (10^6 by default) twice, on the
# scripted backend (virtual time) and on a pseudo-terminal as a user's
# terminal would send them. Memory must stay flat: the resident set after
# the first thousand keys (frames, on the scripted backend) and at the end
# within 1 MiB. The scripted run ends at the end of its input; the terminal
# run ends with Ctrl-C, and must end at once and cleanly.
#
#   tools/soak.sh [keys] [build folder]
#
# The keys never quit the reader (no Enter on its Quit item) and never end
# a form answer (no Enter), so the whole soak runs in the programs. On the
# terminal there is no lone Esc either (it would need 25 ms of quiet each):
# Enter leaves the viewer, Ctrl-A clears an answer.
set -euo pipefail
cd "$(dirname "$0")/.."
keys=${1:-1000000}
build=${2:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j8 --target reader applyform soak-scripted >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 - "$keys" "$scratch" <<'PY'
import random, sys
count, folder = int(sys.argv[1]), sys.argv[2]
random.seed(7)
# The reader's menus as its transition table has them, to steer clear of Quit.
ITEMS = [4, 7, 2, 0]  # Info, Articles, Reviews, Quit
DOS = {"Left": b"\0\x4b", "Right": b"\0\x4d", "Up": b"\0\x48", "Down": b"\0\x50",
       "PgUp": b"\0\x49", "PgDn": b"\0\x51", "Enter": b"\r", "Esc": b"\x1b", "Other": b"x"}
TTY = {"Left": b"\x1b[D", "Right": b"\x1b[C", "Up": b"\x1b[A", "Down": b"\x1b[B",
       "PgUp": b"\x1b[5~", "PgDn": b"\x1b[6~", "Enter": b"\r", "Other": b"x"}
def reader_keys(table):
    menu, item, viewer, out = 0, 0, False, []
    names = [k for k in table]
    for _ in range(count):
        key = random.choice(names)
        if menu == 3 and key == "Enter" and not viewer:
            key = "Other"
        if viewer:
            if key in ("Esc", "Enter"):
                viewer = False
        elif item == 0:
            if key == "Left": menu = (menu - 1) % 4
            elif key == "Right": menu = (menu + 1) % 4
            elif key == "Enter": item = 1
        else:
            if key == "Left": menu, item = (3, 0) if menu == 0 else (menu - 1, 1)
            elif key == "Right": menu, item = (3, 0) if menu == 2 else (menu + 1, 1)
            elif key == "Up": item = max(1, item - 1)
            elif key == "Down": item = min(ITEMS[menu], item + 1)
            elif key == "Enter": viewer = True
            elif key == "Esc": item = 0
        out.append(table[key])
    return b"".join(out)
def form_keys(tty):
    editing = [b"\x08", b"\x13", b"\x01", b"\x04", b"\x06"] + ([b"\x1b[A"] if tty else [b"\0\x48", b"\x1b"])
    out = []
    for _ in range(count):
        if random.random() < 0.1:
            out.append(random.choice(editing))
        else:
            out.append(bytes([random.randint(0x20, 0x7e)]))
    return b"".join(out)
open(folder + "/reader.dos", "wb").write(reader_keys(DOS))
open(folder + "/reader.tty", "wb").write(reader_keys(TTY))
open(folder + "/applyform.dos", "wb").write(form_keys(False))
open(folder + "/applyform.tty", "wb").write(form_keys(True))
PY

failed=0
for program in reader applyform; do
  (cd "$scratch" && "$OLDPWD/$build/bin/soak-scripted" "$program" "$scratch/$program.dos") || failed=1
done

for program in reader applyform; do
  python3 - "$PWD/$build/bin/$program" "$scratch/$program.tty" "$scratch" <<'PY' || failed=1
import os, pty, re, select, signal, struct, sys, time, fcntl, termios
binary, keysPath, folder = sys.argv[1], sys.argv[2], sys.argv[3]
keys = open(keysPath, "rb").read()
name = os.path.basename(binary)
def rss(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return -1
pid, master = pty.fork()
if pid == 0:
    os.chdir(folder)
    os.environ.update(TERM="xterm-256color", COLORTERM="truecolor")
    os.execv(binary, [binary])
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
os.set_blocking(master, False)
def drain(seconds):
    end = time.time() + seconds
    while time.time() < end:
        ready, _, _ = select.select([master], [], [], max(0, end - time.time()))
        if ready:
            try:
                os.read(master, 65536)
            except OSError:
                return
time.sleep(0.3)
drain(1.5)  # the start, the form's fade
sent, pieces, keysSent = 0, 0, 0
afterThousand, most = None, 0
while sent < len(keys):
    piece = keys[sent:sent + 256]
    # Whole keys per piece: an escape sequence cut at the end waits for the
    # next piece, and a lone Esc taken after 25 ms would be another key.
    cut = piece.rfind(b"\x1b")
    if cut > 0 and not re.fullmatch(rb"\x1b\[[0-9;]*[\x40-\x7e]", piece[cut:]):
        piece = piece[:cut]
    ready_r, ready_w, _ = select.select([master], [master], [], 5)
    if ready_r:
        try:
            os.read(master, 65536)
        except OSError:
            break
    if ready_w:
        try:
            sent += os.write(master, piece)
        except BlockingIOError:
            pass
    pieces += 1
    if afterThousand is None and sent >= 4000:
        drain(0.2)
        afterThousand = rss(pid)
    if afterThousand is not None and pieces % 500 == 0:
        most = max(most, rss(pid))
drain(1.0)
atEnd = rss(pid)
most = max(most, atEnd)
os.write(master, b"\x03")  # Ctrl-C ends it at once
deadline = time.time() + 5
status = None
while time.time() < deadline:
    drain(0.05)
    done, status = os.waitpid(pid, os.WNOHANG)
    if done == pid:
        break
else:
    os.kill(pid, signal.SIGKILL)
    print(f"{name} (pty): did not end after Ctrl-C"); sys.exit(1)
how = f"signal {os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else f"exit {os.WEXITSTATUS(status)}"
print(f"{name} (pty): {len(keys)} key bytes, ended by Ctrl-C ({how}); RSS KiB after ~1000 keys {afterThousand}, most {most}, at end {atEnd}")
if afterThousand is None or atEnd < 0:
    sys.exit(1)
sys.exit(0 if atEnd - afterThousand <= 1024 and most - afterThousand <= 1024 else 1)
PY
done
exit "$failed"
