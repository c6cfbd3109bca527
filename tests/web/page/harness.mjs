// What the page tests share: a static file server over the built site, the
// system's chromium through Playwright, the canvas's pixels, and the native
// programs and rasterizer to compare the page with.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const site = process.env.ZINTRA_WEB_SITE || path.join(repo, 'build-web/site');
export const nativeBin = process.env.ZINTRA_NATIVE_BIN || path.join(repo, 'build/bin');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Any static server will do; this one is twenty lines and needs nothing.
// `offline(true)` makes it drop every connection, as a lost network would.
export function serve(root = site) {
  let down = false;
  const server = http.createServer((request, response) => {
    if (down) {
      request.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => server.close(),
        offline: (value) => { down = value; },
      });
    });
  });
}

// Debian's chromium, where PATH finds it (CHROMIUM overrides).
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {}
  }
  throw new Error('chromium not found on PATH (tools/install-deps.sh installs it)');
}

// Headless; Playwright adds --no-sandbox itself when run as root.
export function launch() {
  return chromium.launch({ executablePath: findChromium(), headless: true });
}

// `beforeRun` runs in the page on each module before its program starts,
// with the module's FS (for the form), to set up what the test needs.
// `address`: a fragment to load the reader at (#news); `noProgram`: the
// page without waiting for a program's first frame (no JavaScript);
// `init`: a function run in the page before its own scripts.
export async function openProgram(browser, server, { program = 'reader', address = '', context: options = {}, beforeRun, noProgram = false, init } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  if (beforeRun) {
    await page.addInitScript((source) => {
      const prepare = eval(source);
      for (const name of ['ZintraReader', 'ZintraForm']) {
        let factory;
        Object.defineProperty(window, name, {
          configurable: true,
          get: () => factory && ((module) => factory(Object.assign(module, { preRun: [() => prepare(module)] }))),
          set: (value) => { factory = value; },
        });
      }
    }, beforeRun.toString());
  }
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(server.url + (program === 'applyform' ? '#applyform' : address));
  if (!noProgram) await page.waitForFunction(() => window.zintra && window.zintra.frames.length > 0);
  return { context, page, errors };
}

// One server and one browser for a test file, up before its first test and
// closed after its last; `open` starts a program in a context of its own.
export function pageSession() {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
  return { open: (options) => openProgram(browser, server, options) };
}

export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

const kFrameBytes = 720 * 400 * 4;

// The native rasterizer's frames of a program after `keys` (C escapes,
// \x03 Ctrl-Break once the keys before it are read): one for each blink
// phase; and the WEXLNET.APP the run left, if any.
export function nativeRun(program, keys, { end = false, prepare = () => {} } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zintra-frame-'));
  try {
    prepare(dir);
    execFileSync(path.join(nativeBin, 'web_frame_dump'), [...(end ? ['--end'] : []), program, keys, 'frames.rgba'], { cwd: dir });
    const bytes = fs.readFileSync(path.join(dir, 'frames.rgba'));
    const file = path.join(dir, 'WEXLNET.APP');
    return {
      frames: [0, 1, 2, 3].map((i) => bytes.subarray(i * kFrameBytes, (i + 1) * kFrameBytes)),
      file: fs.existsSync(file) && fs.statSync(file).isFile() ? fs.readFileSync(file) : null,
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export const nativeFrames = (program, keys, options) => nativeRun(program, keys, options).frames;

function differingPixels(a, b) {
  let count = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
  return count;
}

// Waits until the canvas shows one of `frames`; fails with how far it is.
export async function expectScreen(page, frames, { timeout = 5000 } = {}) {
  const until = Date.now() + timeout;
  let best = Infinity;
  for (;;) {
    const shown = await canvasPixels(page);
    for (const frame of frames) best = Math.min(best, differingPixels(shown, frame));
    if (best === 0) return;
    if (Date.now() > until) throw new Error(`the canvas differs from the native frame in ${best} pixels`);
    await page.waitForTimeout(50);
  }
}

// The native form run headless on `bytes` in a fresh folder: its WEXLNET.APP.
export function nativeApplicationFile(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zintra-form-'));
  try {
    // setsid: no controlling terminal, so the form takes its keys from standard input.
    try {
      execFileSync('setsid', ['-w', path.join(nativeBin, 'applyform')], { cwd: dir, input: bytes, stdio: ['pipe', 'ignore', 'ignore'] });
    } catch (failure) {
      if (failure.status === undefined || failure.status === null) throw failure;  // an exit code is expected
    }
    return fs.readFileSync(path.join(dir, 'WEXLNET.APP'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export async function downloadedFile(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  assertName(download.suggestedFilename());
  return fs.readFileSync(await download.path());
}

function assertName(name) {
  if (name !== 'WEXLNET.APP') throw new Error(`the download is named ${name}, not WEXLNET.APP`);
}
