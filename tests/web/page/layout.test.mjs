// The page in the first viewport: at the usual window sizes the whole 80x25
// screen and the key strip are in view without scrolling, and nothing moves
// once painted (no layout shift on cold loads).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pageSession } from './harness.mjs';

const session = pageSession();

const sizes = [
  { width: 1280, height: 720 },
  { width: 1366, height: 768 },
  { width: 1440, height: 900 },
  { width: 1920, height: 1080 },
  { width: 390, height: 844, phone: true },
];
const contextFor = ({ width, height, phone }) =>
  phone ? { viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true } : { viewport: { width, height } };

test('at each size the whole screen and the key strip are in the first viewport', async () => {
  for (const size of sizes) {
    const { context, page } = await session.open({ context: contextFor(size) });
    const view = await page.evaluate(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
      return { screen: box('screen'), keys: box('keystrip'), width: innerWidth, height: innerHeight, scrolled: scrollY };
    });
    const label = `${size.width}x${size.height}`;
    assert.equal(view.scrolled, 0, label);
    for (const [name, box] of [['screen', view.screen], ['key strip', view.keys]]) {
      assert.ok(box.top >= 0 && box.left >= 0, `${label}: the ${name} starts off the window`);
      assert.ok(box.bottom <= view.height && box.right <= view.width, `${label}: the ${name} reaches past the window`);
    }
    // Not a thumbnail: the screen takes the window's height or width, less the header and strip.
    assert.ok(view.screen.height >= view.height * 0.7 || view.screen.width >= view.width * 0.9, `${label}: the screen is small`);
    assert.ok(Math.abs(view.screen.width * 3 - view.screen.height * 4) <= 4, `${label}: the screen is not 4:3`);
    await context.close();
  }
});

test('cold loads shift nothing after the first paint', async () => {
  for (const size of [sizes[0], sizes[3], sizes[4], sizes[0], sizes[1]]) {
    const { context, page } = await session.open({ context: contextFor(size) });
    await page.waitForTimeout(500);
    const shifts = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => resolve(list.getEntries().map((e) => e.value)))
        .observe({ type: 'layout-shift', buffered: true });
      setTimeout(() => resolve([]), 200);  // no entry at all: nothing shifted
    }));
    assert.deepEqual(shifts, [], `${size.width}x${size.height}`);
    await context.close();
  }
});
