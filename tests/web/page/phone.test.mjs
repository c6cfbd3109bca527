// The page on a phone: the screen fits the narrow viewport at 4:3, the key
// strip drives the reader, and a soft keyboard types into the form.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { expectScreen, nativeFrames, pageSession } from './harness.mjs';

const session = pageSession();

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test('the screen fits a phone at 4:3 in whole device pixels, the key strip beside it', async () => {
  const { context, page } = await session.open({ context: phone });
  const layout = await page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    return { screen: box('screen'), strip: box('keystrip'), width: innerWidth, height: innerHeight,
             scrollWidth: document.documentElement.scrollWidth, ratio: devicePixelRatio };
  });
  assert.ok(layout.scrollWidth <= layout.width, 'nothing sticks out sideways');
  assert.ok(layout.screen.left >= 0 && layout.screen.right <= layout.width);
  assert.ok(layout.screen.width >= 300, `the screen uses the width (${layout.screen.width} px)`);
  assert.ok(Math.abs(layout.screen.width / layout.screen.height - 4 / 3) < 0.01);
  const deviceHeight = layout.screen.height * layout.ratio;
  assert.ok(Math.abs(deviceHeight - Math.round(deviceHeight)) < 0.05, `whole device pixels (${deviceHeight})`);
  assert.ok(layout.strip.top >= layout.screen.bottom && layout.strip.bottom <= layout.height, 'the strip is in view');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering), 'pixelated');
  await context.close();
});

test('the key strip sends the same keys as the keyboard', async () => {
  const { context, page } = await session.open({ context: phone });
  for (const key of ['ArrowRight', 'Enter', 'ArrowDown', 'Enter', 'PageDown'])
    await page.tap(`#keystrip [data-key="${key}"]`);
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d\\r\\x00\\x50\\r\\x00\\x51'));
  await page.tap('#keystrip [data-key="Escape"]');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d\\r\\x00\\x50\\r\\x00\\x51\\x1b'));
  await context.close();
});

test('a soft keyboard types into the form, code page 437 included', async () => {
  const { context, page } = await session.open({ program: 'applyform', context: phone });
  await page.waitForFunction(() => {
    const frames = window.zintra.frames;
    return frames.some((f, i) => i > 0 && f.dacSum === frames[0].dacSum && frames[i - 1].dacSum < f.dacSum);
  });
  await page.tap('#typing');
  await page.keyboard.insertText('Café');
  await page.tap('#keystrip [data-key="Enter"]');
  await expectScreen(page, nativeFrames('applyform', 'Caf\\x82\\r'));
  await context.close();
});
