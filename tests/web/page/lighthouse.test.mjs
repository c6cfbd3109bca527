// Lighthouse on the site as nginx serves it (docs/nginx-site.conf), on a
// phone and on a desktop: accessibility, best practices and SEO at 100,
// performance at 95 or more.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { findChromium } from './harness.mjs';
import { startNginx } from './nginx.mjs';

let server, chrome;
before(async () => {
  server = await startNginx();
  chrome = await chromeLauncher.launch({ chromePath: findChromium(), chromeFlags: ['--headless=new', '--no-sandbox'] });
});
after(async () => {
  await chrome?.kill();
  await server?.close();
});

const floors = { performance: 95, accessibility: 100, 'best-practices': 100, seo: 100 };

for (const [device, config] of [['a phone', undefined], ['a desktop', desktopConfig]]) {
  test(`Lighthouse on ${device}`, { timeout: 120000 }, async () => {
    const { lhr } = await lighthouse(server.url, {
      port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(floors),
    }, config);
    assert.deepEqual(lhr.runtimeError, undefined);
    for (const [id, floor] of Object.entries(floors)) {
      const score = Math.round(lhr.categories[id].score * 100);
      const failing = lhr.categories[id].auditRefs.map((ref) => lhr.audits[ref.id])
        .filter((audit) => audit.score !== null && audit.score < 1 && counts(lhr, id, audit.id)).map((audit) => audit.id);
      assert.ok(score >= floor, `${id} ${score} (below ${floor}): ${failing.join(', ')}`);
    }
  });
}

// Whether an audit counts toward its category's score.
function counts(lhr, category, auditId) {
  return lhr.categories[category].auditRefs.some((ref) => ref.id === auditId && ref.weight > 0);
}
