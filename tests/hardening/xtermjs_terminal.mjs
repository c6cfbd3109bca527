// A program on a pseudo-terminal (made by util-linux `script`) whose
// terminal is headless xterm.js, for the palette mode's test:
//
//   node xtermjs_terminal.mjs MODULES_DIR STEPS_FILE PROGRAM [ARG...]
//
// MODULES_DIR holds node_modules/@xterm/headless. STEPS_FILE is a JSON list of
// steps, each taken once the screen shows its "waitFor" text and at least
// its "frames" frames (below) were seen: it types its "type" bytes, or
// sends its "signal" to the program. Prints, one a line: "theme" and the
// user's colours; "frame" and the palette at the end of each synchronized
// frame that changed it; "final" and the palette at the end; "steps" and
// how many steps were taken; "status" and the exit status; "row" and each
// row of the screen at the end. A palette is entries 0-15, then the text
// and background colours, as rrggbb, separated by commas.
//
// Headless xterm.js parses OSC 4 (set and query), 10, 11 and 104 and
// reports each as a colour event, but keeps no palette and answers no
// colour query: the browser's terminal does that from its theme. This
// script takes that part: it keeps the palette from the events and answers
// each query at once, as the browser's xterm.js does (OSC 4;n;rgb:rrrr/
// gggg/bbbb ST, in the order asked). Device Attributes xterm.js answers
// itself.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [modulesDir, stepsFile, ...program] = process.argv.slice(2);
const { Terminal } = createRequire(join(modulesDir, 'package.json'))('@xterm/headless');
const steps = JSON.parse(readFileSync(stepsFile, 'utf8'));

// The user's colours: none of them a VGA colour, so that a palette set
// back is told apart from one left at the program's.
const theme = [
  '1c1f26', 'c0392b', '27ae60', 'd4ac0d', '2e86c1', '8e44ad', '17a589', 'bdc3c7',
  '566573', 'e74c3c', '58d68d', 'f4d03f', '5dade2', 'af7ac5', '48c9b0', 'f8f9f9',
  'dcdccc', '101418',
];
const kForeground = 256, kBackground = 257;  // xterm.js's indexes for OSC 10 and 11
const slotOf = (index) => (index < 16 ? index : index === kForeground ? 16 : index === kBackground ? 17 : -1);
const palette = theme.slice();

const terminal = new Terminal({ rows: 25, cols: 80, allowProposedApi: true, scrollback: 0 });
const child = spawn('script', ['-q', '-e', '-E', 'never', '-c', program.map(quote).join(' '), '/dev/null'], {
  stdio: ['pipe', 'pipe', 'inherit'],
  env: { ...process.env, TERM: 'xterm-256color', COLORTERM: '' },
});
const answer = (bytes) => child.stdin.write(bytes);
terminal.onData(answer);

const hex = (rgb) => rgb.map((c) => c.toString(16).padStart(2, '0')).join('');
const rgb16 = (text) => [0, 2, 4].map((at) => text.substr(at, 2).repeat(2)).join('/');
terminal._core._inputHandler.onColor((events) => {
  for (const e of events) {
    if (e.type === 0) {  // a query
      const slot = slotOf(e.index);
      if (slot < 0) continue;
      const name = slot < 16 ? `4;${e.index}` : slot === 16 ? '10' : '11';
      answer(`\x1b]${name};rgb:${rgb16(palette[slot])}\x1b\\`);
    } else if (e.type === 1) {  // a set
      const slot = slotOf(e.index);
      if (slot >= 0) palette[slot] = hex(e.color);
    } else if (e.index === undefined) {  // OSC 104 alone: every entry
      for (let n = 0; n < 16; ++n) palette[n] = theme[n];
    } else {
      const slot = slotOf(e.index);
      if (slot >= 0) palette[slot] = theme[slot];
    }
  }
});

// The palette as each frame leaves it (a frame ends synchronized output).
const frames = [];
terminal.parser.registerCsiHandler({ prefix: '?', final: 'l' }, (params) => {
  if (params.includes(2026) && palette.join() !== frames.at(-1)?.join()) frames.push(palette.slice());
  return false;  // xterm.js handles the mode itself
});

function screenRows() {
  const rows = [];
  const buffer = terminal.buffer.active;
  for (let y = 0; y < terminal.rows; ++y) rows.push(buffer.getLine(buffer.viewportY + y).translateToString(true));
  return rows;
}

let stepAt = 0;
let written = Promise.resolve();
function due(step) {
  return (step.frames === undefined || frames.length >= step.frames) &&
         (step.waitFor === undefined || screenRows().some((row) => row.includes(step.waitFor)));
}
function nextSteps() {
  for (; stepAt < steps.length && due(steps[stepAt]); ++stepAt) {
    if (steps[stepAt].signal) signalProgram(steps[stepAt].signal);
    else answer(steps[stepAt].type);
  }
}
// The program is the child of `script`.
function signalProgram(signal) {
  for (const pid of readFileSync(`/proc/${child.pid}/task/${child.pid}/children`, 'utf8').trim().split(/\s+/))
    if (pid) process.kill(Number(pid), signal);
}
child.stdout.on('data', (data) => {
  written = written.then(() => new Promise((resolve) => terminal.write(data, resolve))).then(nextSteps);
});

// A program that never gets that far must not hang the test.
const giveUp = setTimeout(() => child.kill('SIGKILL'), 60000);
child.on('close', async (code, signal) => {
  clearTimeout(giveUp);
  await written;
  const lines = [`theme ${theme}`, ...frames.map((f) => `frame ${f}`), `final ${palette}`, `steps ${stepAt}`,
                 `status ${code ?? `signal ${signal}`}`, ...screenRows().map((row) => `row ${row}`)];
  process.stdout.write(lines.join('\n') + '\n', () => process.exit(0));
});

function quote(word) {
  return `'${word.replaceAll("'", "'\\''")}'`;
}
