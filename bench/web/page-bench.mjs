// The browser edition's benchmark: serves build-web/site, drives Debian's
// chromium and measures what a visitor gets: the bytes transferred (the
// site's own .gz and .br, as docs/nginx-site.conf serves them),
// the first frame after navigation, a key to its frame, the work done while
// waiting for a key, and the form's fade against the 70 Hz clock. Prints a
// Markdown section for bench/RESULTS.md.
//   node bench/web/page-bench.mjs   (after tools/build-web.sh; npm ci in tests/web)
//   node bench/web/page-bench.mjs --against OTHER_SITE   also times the first
//     frame of another build's site, one load of each in turn (a before and
//     after on a machine whose load moves).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, openProgram, serve, site } from '../../tests/web/page/harness.mjs';

const against = process.argv[2] === '--against' ? process.argv[3] : null;
const server = await serve();
const browser = await launch();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const max = (values) => Math.max(...values);
const ms = (value) => value.toFixed(1) + ' ms';
const kb = (bytes) => (bytes / 1024).toFixed(1) + ' KB';

// Bytes of every response of one page load: raw, at gzip -9, and as the site
// ships it precompressed (.gz for plain HTTP, .br over HTTPS; a PNG as it is).
async function transfer(program) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const bodies = [];
  let firstView = true;  // what comes later (the worker, the icon) is not the first view
  page.on('response', (response) => {
    if (firstView) bodies.push(response.body().then((body) => ({ url: response.url(), body })));
  });
  await page.goto(server.url + (program === 'applyform' ? '#applyform' : ''));
  await page.waitForFunction(() => window.zintra.frames.length > 0);
  firstView = false;
  const files = await Promise.all(bodies);
  await page.waitForLoadState('networkidle');
  await context.close();
  const shipped = (name, suffix, body) => {
    const file = path.join(site, name + suffix);
    return fs.existsSync(file) ? fs.statSync(file).size : body.length;
  };
  return files.map(({ url, body }) => {
    const name = new URL(url).pathname.slice(1) || 'index.html';
    return {
      name, raw: body.length, gzip9: zlib.gzipSync(body, { level: 9 }).length,
      gzip: shipped(name, '.gz', body), br: shipped(name, '.br', body),
    };
  });
}

// What the service worker fetches after the first view, for reading offline:
// the files it keeps that the first view did not load, as served (.gz).
function offlineBytes(firstView) {
  const worker = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const kept = [...worker.matchAll(/'([\w./-]+\.[\w]+)'/g)].map((m) => m[1]);
  const loaded = new Set(firstView.map((f) => f.name));
  return kept.filter((name) => !loaded.has(name)).reduce((sum, name) => {
    const file = path.join(site, name);
    return sum + fs.statSync(fs.existsSync(file + '.gz') ? file + '.gz' : file).size;
  }, 0);
}

async function firstFrames(program, runs, on = server) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await openProgram(browser, on, { program });
    times.push(await page.evaluate(() => window.zintra.frames[0].t));
    await context.close();
  }
  return times;
}

// From each keydown to the frame it changed, and to the browser's next paint.
async function keyLatency(keys, program = 'reader') {
  const { context, page } = await openProgram(browser, server, { program });
  await page.waitForTimeout(300);
  const presentToPaint = [];
  const latencies = [];
  for (const key of keys) {
    const before = await page.evaluate(() => window.zintra.frames.length);
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.zintra.frames.length > n, before);
    const { pressed, shown, painted } = await page.evaluate((n) => new Promise((resolve) => {
      const z = window.zintra;
      const pressed = z.keys[z.keys.length - 1];
      const shown = z.frames[n].t;
      requestAnimationFrame(() => resolve({ pressed, shown, painted: performance.now() }));
    }), before);
    latencies.push(shown - pressed);
    presentToPaint.push(painted - shown);
    await page.waitForTimeout(60);
  }
  await context.close();
  return { latencies, presentToPaint };
}

// Main-thread work and frames over `seconds` while the program waits for a key.
async function idle(program, seconds) {
  const { context, page } = await openProgram(browser, server, { program });
  if (program === 'applyform') await page.waitForTimeout(1500);  // past the opening fade
  else await page.waitForTimeout(300);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const frames0 = await page.evaluate(() => window.zintra.frames.length);
  const task0 = await metric('TaskDuration'), script0 = await metric('ScriptDuration');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const frames = (await page.evaluate(() => window.zintra.frames.length)) - frames0;
  const task = (await metric('TaskDuration')) - task0, script = (await metric('ScriptDuration')) - script0;
  await context.close();
  return { frames, task: (task * 1000) / seconds, script: (script * 1000) / seconds, seconds };
}

// The opening fade: the default palette's frame to the first frame after the
// fade (the form), and the darker frames between.
async function fades(runs) {
  const results = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await openProgram(browser, server, { program: 'applyform' });
    await page.waitForTimeout(1500);
    const frames = await page.evaluate(() => window.zintra.frames);
    const end = frames.findIndex((f, j) => j > 0 && f.dacSum > frames[j - 1].dacSum);
    const steps = new Set(frames.slice(0, end).map((f) => f.dacSum)).size;
    results.push({ steps, presents: end, duration: frames[end].t - frames[0].t });
    await context.close();
  }
  return results;
}

const reader = await transfer('reader');
const form = await transfer('applyform');
const readerFirst = await firstFrames('reader', 15);
const formFirst = await firstFrames('applyform', 15);
const menuKeys = await keyLatency(Array(20).fill(['ArrowRight', 'ArrowLeft']).flat());
const viewerKeys = await keyLatency(['ArrowRight', 'Enter', 'ArrowDown', 'Enter', ...Array(15).fill(['PageDown', 'PageUp']).flat()]);
const formKeys = await keyLatency(Array(30).fill('x'), 'applyform');
const readerIdle = await idle('reader', 5);
const formIdle = await idle('applyform', 5);
const fadeRuns = await fades(5);
let paired = null;
if (against) {
  const other = await serve(path.resolve(against));
  paired = { ours: [], theirs: [] };
  for (let i = 0; i < 15; ++i) {
    paired.ours.push(...(await firstFrames('reader', 1)));
    paired.theirs.push(...(await firstFrames('reader', 1, other)));
  }
  other.close();
}
await browser.close();
server.close();

const total = (files, key = 'gzip') => files.reduce((sum, f) => sum + f[key], 0);
const rawTotal = (files) => files.reduce((sum, f) => sum + f.raw, 0);
const lines = [];
lines.push('## Browser edition', '');
lines.push(`\`node bench/web/page-bench.mjs\` (headless Debian chromium, the site from \`tools/build-web.sh\` over a local server; ${new Date().toISOString().slice(0, 10)}; load average ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores).`, '');
lines.push('| goal | measured | target |', '|---|--:|--:|');
lines.push(`| reader page transferred, all files, as served over HTTP (.gz) | ${kb(total(reader))} (${kb(total(reader, 'br'))} over HTTPS (.br), ${kb(total(reader, 'gzip9'))} at gzip -9, ${kb(rawTotal(reader))} raw) | ≤ 64 KB |`);
lines.push(`| first frame after navigation, reader (median / worst of 15) | ${ms(median(readerFirst))} / ${ms(max(readerFirst))} | ≤ 50 ms |`);
lines.push(`| first frame, form (median / worst of 15) | ${ms(median(formFirst))} / ${ms(max(formFirst))} | |`);
lines.push(`| keydown to the changed frame, menu bar (median / worst of 40) | ${ms(median(menuKeys.latencies))} / ${ms(max(menuKeys.latencies))} | ≤ 14.3 ms |`);
lines.push(`| keydown to the changed frame, viewer PgDn/PgUp (median / worst of ${viewerKeys.latencies.length}) | ${ms(median(viewerKeys.latencies))} / ${ms(max(viewerKeys.latencies))} | ≤ 14.3 ms |`);
lines.push(`| keydown to the changed frame, form typing (median / worst of 30) | ${ms(median(formKeys.latencies))} / ${ms(max(formKeys.latencies))} | ≤ 14.3 ms |`);
lines.push(`| that frame to the browser's next paint (median, menu bar) | ${ms(median(menuKeys.presentToPaint))} | |`);
lines.push(`| reader waiting for a key (title, no cursor, nothing blinks): frames / main-thread work per second (of it script) | ${readerIdle.frames} in ${readerIdle.seconds} s / ${ms(readerIdle.task)} (${ms(readerIdle.script)}) | blink redraws only |`);
lines.push(`| form waiting for an answer (cursor blinks every 8 frames): frames / main-thread work per second (of it script) | ${formIdle.frames} in ${formIdle.seconds} s (${(formIdle.frames / formIdle.seconds).toFixed(1)}/s; 70/8 = 8.75/s) / ${ms(formIdle.task)} (${ms(formIdle.script)}) | blink redraws only |`);
// From the first frame (before pass 1) to the form's (at pass 64's retrace)
// are 63 frame periods; the fade's 64 frames take 64 of them.
lines.push(`| opening fade: frames (palette steps) / 64 frame periods, measured over 63 (5 runs) | ${fadeRuns.map((r) => r.steps).join(', ')} / ${fadeRuns.map((r) => ((r.duration * 64) / 63).toFixed(0)).join(', ')} ms | 64 in 914 ms ± 3% |`);
if (paired) lines.push(`| first frame, reader, this build / ${against} (one load of each in turn, median of 15) | ${ms(median(paired.ours))} / ${ms(median(paired.theirs))} | no later |`);
lines.push('', 'Files of the reader page (.gz as served): ' + reader.map((f) => `${f.name} ${kb(f.gzip)}`).join(', ') + '.');
lines.push(`After the first view the service worker fetches the rest of the site for reading offline: ${kb(offlineBytes(reader))} as served.`);
lines.push('The form opened as /#applyform (the reader\'s module is preloaded too): ' + kb(total(form)) + ' (' + form.map((f) => `${f.name} ${kb(f.gzip)}`).join(', ') + ').');
console.log(lines.join('\n'));
