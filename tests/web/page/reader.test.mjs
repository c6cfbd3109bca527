// The reader in the page: the same pixels as the native rasterizer, menus,
// the viewer, the way back, the farewell and a new start.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { expectScreen, nativeFrames, pageSession } from './harness.mjs';

const session = pageSession();

test('the first frame is the native rasterizer\'s, pixel for pixel', async () => {
  const { context, page, errors } = await session.open();
  await expectScreen(page, nativeFrames('reader', ''), { timeout: 0 });
  assert.deepEqual(errors, []);
  await context.close();
});

test('menus lead to an entry, which scrolls; Esc and Enter go back', async () => {
  const { context, page } = await session.open();
  const press = async (...keys) => {
    for (const key of keys) await page.keyboard.press(key);
  };
  await press('ArrowRight', 'Enter', 'ArrowDown');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d\\r\\x00\\x50'));
  await press('Enter');
  const opened = '\\x00\\x4d\\r\\x00\\x50\\r';
  await expectScreen(page, nativeFrames('reader', opened));
  await press('ArrowDown', 'ArrowDown', 'PageDown');
  await expectScreen(page, nativeFrames('reader', opened + '\\x00\\x50\\x00\\x50\\x00\\x51'));
  await press('PageUp', 'ArrowUp');
  await expectScreen(page, nativeFrames('reader', opened + '\\x00\\x50\\x00\\x50\\x00\\x51\\x00\\x49\\x00\\x48'));
  await press('Escape');
  const back = opened + '\\x00\\x50\\x00\\x50\\x00\\x51\\x00\\x49\\x00\\x48\\x1b';
  await expectScreen(page, nativeFrames('reader', back));
  // Enter leaves the viewer too: open the next entry, leave with Enter.
  await press('ArrowDown', 'Enter', 'Enter');
  await expectScreen(page, nativeFrames('reader', back + '\\x00\\x50\\r\\r'));
  await context.close();
});

test('quit shows the farewell and the end; Start again runs a new reader', async () => {
  const { context, page } = await session.open();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('Enter');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4b\\r', { end: true }));
  await page.waitForFunction(() => window.zintra.ended);
  assert.deepEqual(await page.evaluate(() => window.zintra.ended.exitCode), 0);
  assert.match(await page.textContent('#status'), /ended/);
  // Keys after the end reach nothing.
  await page.keyboard.press('ArrowRight');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4b\\r', { end: true }), { timeout: 0 });
  await page.click('#restart');
  await expectScreen(page, nativeFrames('reader', ''));
  await context.close();
});

test('Ctrl-C breaks the reader off, with "^C" on its screen', async () => {
  const { context, page } = await session.open();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Control+c');
  await page.waitForFunction(() => window.zintra.ended);
  assert.equal(await page.evaluate(() => window.zintra.ended.broken), true);
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d\\x03', { end: true }));
  assert.match(await page.textContent('#status'), /Ctrl-Break/);
  await context.close();
});

test('waiting for a key, the reader draws nothing', async () => {
  const { context, page } = await session.open();
  await page.waitForTimeout(100);
  const before = await page.evaluate(() => window.zintra.frames.length);
  await page.waitForTimeout(700);  // ten blink periods of the cursor, which the reader hides
  assert.equal(await page.evaluate(() => window.zintra.frames.length), before);
  await context.close();
});

test('switching programs mid-run leaves nothing of the old one on the screen', async () => {
  const { context, page, errors } = await session.open({ program: 'applyform' });
  await page.waitForFunction(() => window.zintra.frames.length > 10);  // mid-fade
  await page.click('.program[data-program="reader"]');
  await page.waitForFunction(() => window.zintra.program === 'reader' && window.zintra.frames.length > 0);
  await page.waitForTimeout(1200);  // as long as the old fade would have gone on
  await expectScreen(page, nativeFrames('reader', ''), { timeout: 0 });
  assert.equal(await page.evaluate(() => window.zintra.frames.length), 1);
  assert.equal(await page.getAttribute('.program[data-program="reader"]', 'aria-pressed'), 'true');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a click on the key strip, or Enter on a focused strip key, presses the key once', async () => {
  const { context, page } = await session.open();
  await page.click('#keystrip [data-key="ArrowRight"]');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d'));
  await page.focus('#keystrip [data-key="ArrowRight"]');
  await page.keyboard.press('Enter');
  await expectScreen(page, nativeFrames('reader', '\\x00\\x4d\\x00\\x4d'));
  await context.close();
});
