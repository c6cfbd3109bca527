// Lighthouse on the site as nginx serves it (docs/nginx-site.conf), on a
// phone and on a desktop: accessibility, best practices and SEO at 100,
// performance at 95 or more. Run on its own, after the page tests
// (tools/test-web.sh): performance is timed, and other work on the machine
// moves it. A performance below the floor is measured again, twice at
// most, and the best run counts; the other categories do not vary.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { findChromium } from '../page/harness.mjs';
import { startNginx } from '../page/nginx.mjs';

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
  test(`Lighthouse on ${device}`, { timeout: 240000 }, async () => {
    let best = null;
    for (let run = 0; run < 3 && !(best && best.categories.performance.score * 100 >= floors.performance); ++run) {
      const { lhr } = await lighthouse(server.url, {
        port: chrome.port, output: 'json', logLevel: 'error', onlyCategories: Object.keys(floors),
      }, config);
      assert.deepEqual(lhr.runtimeError, undefined);
      if (!best || lhr.categories.performance.score > best.categories.performance.score) best = lhr;
    }
    for (const [id, floor] of Object.entries(floors)) {
      const score = Math.round(best.categories[id].score * 100);
      const failing = best.categories[id].auditRefs.map((ref) => best.audits[ref.id])
        .filter((audit) => audit.score !== null && audit.score < 1 && counts(best, id, audit.id)).map((audit) => audit.id);
      assert.ok(score >= floor, `${id} ${score} (below ${floor}): ${failing.join(', ')}`);
    }
  });
}

// Whether an audit counts toward its category's score.
function counts(lhr, category, auditId) {
  return lhr.categories[category].auditRefs.some((ref) => ref.id === auditId && ref.weight > 0);
}
