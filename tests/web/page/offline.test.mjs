// Offline after one visit: the service worker keeps the build's files, so
// the whole issue opens with no network; a new build replaces them on the
// next visit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { expectScreen, launch, nativeFrames, serve, site } from './harness.mjs';

let copy, server, browser;
before(async () => {
  copy = fs.mkdtempSync(path.join(os.tmpdir(), 'zintra-site-'));
  fs.cpSync(site, copy, { recursive: true });
  server = await serve(copy);
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
  fs.rmSync(copy, { recursive: true, force: true });
});

const cacheNames = (page) => page.evaluate(() => caches.keys());
async function controlled(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

test('after one visit the issue reads offline, and a new build replaces the cached one', { timeout: 60000 }, async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url);
  await controlled(page);
  const [first] = await cacheNames(page);
  assert.match(first, /^zintra-[0-9a-f]{12}$/);

  server.offline(true);
  await page.goto(server.url + '#members');
  await page.waitForFunction(() => window.zintra.reader && window.zintra.reader.viewing === 2);
  await expectScreen(page, nativeFrames('reader', '\\r\\x00\\x50\\r'));
  assert.ok((await page.textContent('#news pre')).length > 1000, 'the text view is there');
  // The form too: its module was cached with the rest.
  await page.click('.program[data-program="applyform"]');
  await page.waitForFunction(() => window.zintra.program === 'applyform' && window.zintra.frames.length > 0);

  // A new build: another page and another worker.
  server.offline(false);
  const index = path.join(copy, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<!-- the next build -->\n</body>'));
  const worker = path.join(copy, 'sw.js');
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const kVersion = '[0-9a-f]+'/, "const kVersion = '0123456789ab'"));
  await page.goto(server.url);
  // The new worker installs beside the old one, then takes over and drops its cache.
  for (;;) {
    const names = await cacheNames(page);
    if (names.length === 1 && names[0] === 'zintra-0123456789ab') break;
    await page.waitForTimeout(100);
  }
  server.offline(true);
  await page.goto(server.url);
  assert.match(await page.content(), /the next build/);
  server.offline(false);
  await context.close();
});
