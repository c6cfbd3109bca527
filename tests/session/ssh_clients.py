#!/usr/bin/env python3
"""Opens SSH sessions one after another, each from its own loopback address,
and keeps them all open until the last has begun; then prints how each
began, one line each: "drawn" once the program drew on its terminal, or
"refused STATUS: LINE" with the line it was refused with.

usage: ssh_clients.py PORT ACCOUNT KNOWN_HOSTS ADDRESS...
"""
import asyncio
import sys

import asyncssh


async def begin(port, account, known_hosts, address):
    connection = await asyncssh.connect(
        "127.0.0.1", port, username=account, known_hosts=known_hosts, local_addr=(address, 0),
        client_keys=None, agent_path=None, password=None)
    process = await connection.create_process(term_type="xterm-256color", term_size=(80, 25), encoding=None)
    seen = b""
    while b"\x1b[" not in seen:
        try:
            chunk = await asyncio.wait_for(process.stdout.read(4096), 10)
        except asyncio.TimeoutError:
            break
        if not chunk:
            break
        seen += chunk
    if b"\x1b[" in seen:
        return connection, "drawn"
    await process.wait_closed()
    line = seen.decode("utf-8", "replace").strip().splitlines()
    return connection, "refused %s: %s" % (process.exit_status, line[0] if line else "")


async def main():
    port, account, known_hosts = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    connections, reports = [], []
    for address in sys.argv[4:]:
        connection, report = await begin(port, account, known_hosts, address)
        connections.append(connection)
        reports.append(report)
    for report in reports:
        print(report)
    for connection in connections:
        connection.close()
    for connection in connections:
        await connection.wait_closed()


asyncio.run(main())
