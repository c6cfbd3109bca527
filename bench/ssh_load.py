#!/usr/bin/env python3
"""The issue over SSH under load (asyncssh clients over loopback against
tools/serve-ssh.sh's sshd): N sessions held at once, each reaching its first
frame (first frame p50/p99, PSS and CPU per idle session, every one quitting
cleanly), then a churn of M sessions (connect, open an article, quit) with
the failures and the processes and directories left over counted.

usage: ssh_load.py STATE ACCOUNT CONCURRENT CHURN [CHURN_AT_ONCE [CLIENT_PROCESSES]]
"""
import asyncio
import json
import os
import pwd
import statistics
import sys
import time

import asyncssh

FRAME = b"\x1b[?2026h"  # every frame begins with synchronized output
QUIT = b"\x1b[D\r"      # Left to "Quit", Enter
ARTICLE = b"\r\r"       # the first drop-down, its first entry
BACK = b"\x1b"          # Esc, then wait past the lone-Esc time


class Session:
    def __init__(self):
        self.connection = None
        self.process = None
        self.first_frame = None
        self.after_open = None

    async def open(self, port, account, known_hosts):
        start = time.monotonic()
        self.connection = await asyncssh.connect(
            "127.0.0.1", port, username=account, known_hosts=known_hosts,
            client_keys=None, agent_path=None, password=None)
        self.process = await self.connection.create_process(
            term_type="xterm-256color", term_size=(80, 25), encoding=None)
        opened = time.monotonic()
        await self.until(FRAME)
        self.first_frame = time.monotonic() - start
        self.after_open = time.monotonic() - opened

    async def until(self, marker, seconds=60):
        seen = b""
        while marker not in seen:
            chunk = await asyncio.wait_for(self.process.stdout.read(65536), seconds)
            if not chunk:
                raise RuntimeError("the session ended before %r" % marker)
            seen = seen[-64:] + chunk

    async def quit(self):
        self.process.stdin.write(QUIT)
        await asyncio.wait_for(self.process.wait_closed(), 60)
        status = self.process.exit_status
        self.connection.close()
        await self.connection.wait_closed()
        return status


def processes_of(uid):
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            if os.stat("/proc/" + name).st_uid != uid:
                continue
            with open("/proc/%s/stat" % name) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        found.append(int(name))
    return found


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def tree(pid):
    out = []
    for child in children(pid):
        out.append(child)
        out.extend(tree(child))
    return out


def pss_kib(pid):
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError, PermissionError):
        pass
    return 0


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (FileNotFoundError, ProcessLookupError):
        return 0


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


async def open_and_hold(port, account, known_hosts, count, gate_size, commands, reports):
    """One worker's share: opens `count` sessions, reports their first
    frames, holds them until told, then quits them and reports the statuses."""
    sessions = [Session() for _ in range(count)]
    gate = asyncio.Semaphore(gate_size)

    async def open_one(session):
        async with gate:
            await session.open(port, account, known_hosts)

    results = await asyncio.gather(*(open_one(s) for s in sessions), return_exceptions=True)
    live = [s for s, r in zip(sessions, results) if not isinstance(r, Exception)]
    failures = sorted({type(r).__name__ for r in results if isinstance(r, Exception)})
    reports.write(json.dumps({"frames": [s.first_frame * 1000 for s in live],
                              "after_open": [s.after_open * 1000 for s in live],
                              "failed": count - len(live), "why": failures}) + "\n")
    reports.flush()
    await asyncio.get_running_loop().run_in_executor(None, commands.readline)
    statuses = await asyncio.gather(*(s.quit() for s in live), return_exceptions=True)
    reports.write(json.dumps({"clean": sum(1 for x in statuses if x == 0)}) + "\n")
    reports.flush()


async def probe(port, account, known_hosts, count):
    """First frames of sessions opened one at a time (and quit) under the load."""
    frames = []
    for _ in range(count):
        session = Session()
        await session.open(port, account, known_hosts)
        frames.append(session.first_frame * 1000)
        await session.quit()
    return frames


def hold(port, account, known_hosts, count, listener, workers):
    """`count` sessions at once from `workers` client processes (one Python
    process cannot do the handshakes of a crowd fast enough on its own)."""
    children_io = []
    start = time.monotonic()
    for w in range(workers):
        share = count // workers + (1 if w < count % workers else 0)
        command_read, command_write = os.pipe()
        report_read, report_write = os.pipe()
        if os.fork() == 0:
            os.close(command_write)
            os.close(report_read)
            asyncio.run(open_and_hold(port, account, known_hosts, share, max(1, 100 // workers),
                                      os.fdopen(command_read), os.fdopen(report_write, "w")))
            os._exit(0)
        os.close(command_read)
        os.close(report_write)
        children_io.append((os.fdopen(command_write, "w"), os.fdopen(report_read)))
    opened = [json.loads(reports.readline()) for _, reports in children_io]
    took = time.monotonic() - start
    frames = [f for o in opened for f in o["frames"]]
    after_open = [f for o in opened for f in o["after_open"]]
    failed = sum(o["failed"] for o in opened)
    why = sorted({w for o in opened for w in o["why"]})
    time.sleep(2)  # settled: every program waits for a key
    pids = tree(listener)
    pss = sum(pss_kib(p) for p in pids)
    by_kind = {}
    for p in pids:
        try:
            kind = open("/proc/%d/comm" % p).read().strip()
        except FileNotFoundError:
            continue
        by_kind.setdefault(kind, []).append(pss_kib(p))
    ticks0 = sum(cpu_ticks(p) for p in pids)
    time.sleep(10)
    ticks1 = sum(cpu_ticks(p) for p in pids)
    hz = os.sysconf("SC_CLK_TCK")
    probes = asyncio.run(probe(port, account, known_hosts, 50))
    for commands, _ in children_io:
        commands.write("quit\n")
        commands.flush()
    clean = sum(json.loads(reports.readline())["clean"] for _, reports in children_io)
    for _ in children_io:
        os.wait()
    live = len(frames)
    print("concurrent sessions: %d asked, %d drawn, %d failed (%s), all open in %.1f s from %d client processes" %
          (count, live, failed, ", ".join(why) or "-", took, workers))
    if frames:
        print("first frame from connect: p50 %.0f ms, p99 %.0f ms, most %.0f ms" %
              (percentile(frames, 50), percentile(frames, 99), max(frames)))
        print("first frame from the session's channel open: p50 %.0f ms, p99 %.0f ms" %
              (percentile(after_open, 50), percentile(after_open, 99)))
        print("first frame of 50 sessions opened one at a time while they are held: p50 %.0f ms, p99 %.0f ms" %
              (percentile(probes, 50), percentile(probes, 99)))
        print("PSS of the sessions' processes: %.2f MiB a session (%d processes); per process: %s" %
              (pss / 1024 / live, len(pids), ", ".join("%s %d x %.0f KiB" % (k, len(v), sum(v) / len(v))
                                                        for k, v in sorted(by_kind.items()))))
        print("CPU of the idle sessions over 10 s: %.4f%% of a core a session" %
              ((ticks1 - ticks0) / hz / 10 / live * 100))
    print("quit cleanly (status 0): %d of %d" % (clean, live))


async def churn(port, account, known_hosts, total, at_once, uid, state):
    gate = asyncio.Semaphore(at_once)
    failures = []

    async def one():
        async with gate:
            session = Session()
            try:
                await session.open(port, account, known_hosts)
                session.process.stdin.write(ARTICLE)
                await session.until(FRAME)
                session.process.stdin.write(BACK)
                await asyncio.sleep(0.05)
                status = await session.quit()
                if status != 0:
                    failures.append("status %s" % status)
            except Exception as failure:  # counted, not raised: the churn goes on
                failures.append(type(failure).__name__)
                if session.connection:
                    session.connection.close()

    start = time.monotonic()
    await asyncio.gather(*(one() for _ in range(total)))
    took = time.monotonic() - start
    await asyncio.sleep(2)
    left = processes_of(uid)
    directories = os.listdir(os.path.join(state, "sessions"))
    print("churn: %d sessions (%d at a time) in %.1f s (%.0f a second): %d failed %s" %
          (total, at_once, took, total / took, len(failures), sorted(set(failures)) or ""))
    print("left over: %d processes of the account, %d session directories" % (len(left), len(directories)))


def main():
    state, account = sys.argv[1], sys.argv[2]
    concurrent, churned = int(sys.argv[3]), int(sys.argv[4])
    at_once = int(sys.argv[5]) if len(sys.argv) > 5 else 50
    workers = int(sys.argv[6]) if len(sys.argv) > 6 else 8
    port = int(open(os.path.join(state, "port")).read())
    listener = int(open(os.path.join(state, "sshd.pid")).read())
    known_hosts = os.path.join(state, "known_hosts")
    uid = pwd.getpwnam(account).pw_uid
    if concurrent:
        hold(port, account, known_hosts, concurrent, listener, workers)
    if churned:
        asyncio.run(churn(port, account, known_hosts, churned, at_once, uid, state))


main()
