// Feeds each stream file given into a fresh headless xterm.js and prints
// one JSON line per file with the least CPU (user + system, ns) it took
// over the repeats:  node xtermjs_feed.mjs ROWS COLUMNS REPEATS FILE...
//
// With --palette FILE it prints instead the palette entries 0-15 that
// the stream left set (OSC 4), as "rrggbb" strings, for the palette
// mode's test.
import { readFileSync } from 'node:fs';
import xterm from '@xterm/headless';

const { Terminal } = xterm;

function feed(terminal, data) {
  return new Promise((resolve) => terminal.write(data, resolve));
}

async function cpuOf(rows, columns, data) {
  const terminal = new Terminal({ rows, cols: columns, allowProposedApi: true, scrollback: 0 });
  await feed(terminal, '');  // the parser's own start-up is no part of the stream
  const before = process.cpuUsage();
  await feed(terminal, data);
  const spent = process.cpuUsage(before);
  terminal.dispose();
  return (spent.user + spent.system) * 1000;
}

const args = process.argv.slice(2);
if (args[0] === '--palette') {
  // xterm.js parses OSC 4 and reports each set; the last set of each entry
  // is what the palette holds.
  const terminal = new Terminal({ rows: 25, cols: 80, allowProposedApi: true });
  const palette = Array(16).fill(null);
  terminal._core._inputHandler.onColor((events) => {
    for (const e of events)
      if (e.type === 1 && e.index < 16) palette[e.index] = e.color.map((c) => c.toString(16).padStart(2, '0')).join('');
  });
  await feed(terminal, readFileSync(args[1]));
  console.log(JSON.stringify(palette));
  process.exit(0);
}
const rows = Number(args[0]), columns = Number(args[1]), repeats = Number(args[2]);
const files = args.slice(3).map((file) => ({ file, data: readFileSync(file), best: Infinity }));
// Once through every stream first, so that no stream pays for the JIT's
// warming up; then the repeats, taking turns.
for (const f of files) await cpuOf(rows, columns, f.data);
for (let r = 0; r < repeats; ++r)
  for (const f of files) f.best = Math.min(f.best, await cpuOf(rows, columns, f.data));
for (const f of files) console.log(JSON.stringify({ file: f.file, cpu_ns: Math.round(f.best) }));
