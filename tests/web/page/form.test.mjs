// The application form in the page: typed answers give the native program's
// WEXLNET.APP as a download, the fades run their 64 frames, Ctrl-Break
// leaves "^C" and the whole blocks.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { downloadedFile, expectScreen, nativeApplicationFile, nativeRun, pageSession } from './harness.mjs';

const session = pageSession();

// Fifteen answers; "é" is 82h in code page 437.
const answers = [
  'Café Lumière', '555-010-4242', 'Wildcat!', 'USR Courier', '14400', 'Vexa', 'Quilt Street 7',
  'Lantern Town', 'Ohio', '4', 'ANSI, warez-free', 'Yes', 'Nightjar', 'QoRIX', 'See you on the net',
];
const cp437 = { 'é': 0x82, 'è': 0x8A };
const bytesOf = (text) => Buffer.from([...text].map((c) => cp437[c] ?? c.charCodeAt(0)));

// Once the opening fade is over and the form waits for its first answer.
async function waitForForm(page) {
  await page.waitForFunction(() => {
    const frames = window.zintra.frames;
    return frames.some((f, i) => i > 0 && f.dacSum === frames[0].dacSum && frames[i - 1].dacSum < f.dacSum);
  }, null, { timeout: 5000 });
}

// Keys the US layout lacks arrive as the keydown a layout with them sends.
async function typeCharacter(page, character) {
  if (/^[ -~]$/.test(character)) {
    await page.keyboard.press(character === ' ' ? 'Space' : character);
    return;
  }
  await page.evaluate((key) => {
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  }, character);
}

async function typeAnswers(page, list) {
  await waitForForm(page);
  for (const answer of list) {
    for (const character of answer) await typeCharacter(page, character);
    await page.keyboard.press('Enter');
  }
}

// The palette steps of one fade from frames[from]: each a darker palette
// (a frame may come twice, when the cursor blinks in between).
function fadeSteps(frames, from) {
  const steps = [frames[from].dacSum];
  for (let i = from + 1; i < frames.length && frames[i].dacSum <= steps[steps.length - 1]; ++i)
    if (frames[i].dacSum < steps[steps.length - 1]) steps.push(frames[i].dacSum);
  return steps;
}

test('typed answers give the native program\'s WEXLNET.APP as a download', async () => {
  const { context, page, errors } = await session.open({ program: 'applyform' });
  await typeAnswers(page, answers);
  await page.waitForTimeout(300);  // the prompt sweeps; then any key
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.zintra.ended, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.zintra.ended.exitCode), 0);

  const keys = Buffer.concat([...answers.map((a) => Buffer.concat([bytesOf(a), Buffer.from('\r')])), Buffer.from(' ')]);
  const native = nativeApplicationFile(keys);
  // The closing instructions, as the native program leaves them.
  const script = [...keys].map((b) => (b >= 0x20 && b < 0x7F && b !== 0x5C && b !== 0x27 ? String.fromCharCode(b) : '\\x' + b.toString(16).padStart(2, '0'))).join('');
  await expectScreen(page, nativeRun('applyform', script, { end: true }).frames);
  const downloaded = await downloadedFile(page);
  assert.equal(downloaded.length, native.length);
  assert.ok(downloaded.equals(native), 'the downloaded file differs from the native program\'s');
  assert.ok(downloaded.includes(Buffer.from([0x43, 0x61, 0x66, 0x82])), 'Café is written in code page 437');
  // Starting again does not lose it: it stays until a new one is written.
  await page.click('#restart');
  await page.waitForFunction(() => window.zintra.frames.length > 0 && !window.zintra.ended);
  assert.ok((await downloadedFile(page)).equals(native));
  assert.deepEqual(errors, []);
  await context.close();
});

test('each fade shows a frame for every pass, then the default palette', async () => {
  const { context, page } = await session.open({ program: 'applyform' });
  await waitForForm(page);
  let frames = await page.evaluate(() => window.zintra.frames);
  const defaultSum = frames[0].dacSum;
  // The palette before each of the 64 passes is shown, one a frame: the
  // default first, black after the 63rd (the 64th pass changes nothing).
  const opening = fadeSteps(frames, 0);
  assert.equal(opening.length, 64, opening.join(' '));
  assert.equal(opening[63], 0);
  const afterFade = frames.find((f, i) => i > 0 && f.dacSum > frames[i - 1].dacSum);
  assert.equal(afterFade.dacSum, defaultSum, 'the form comes back in the default palette');

  await typeAnswers(page, Array(15).fill(''));
  await page.keyboard.press('Space');
  await page.waitForFunction(() => window.zintra.ended, null, { timeout: 10000 });
  frames = await page.evaluate(() => window.zintra.frames);
  // The closing fade: from the last frame in the default palette before the darkening.
  const formShown = frames.findIndex((f, i) => i > 0 && f.dacSum > frames[i - 1].dacSum);
  const start = frames.findIndex((f, i) => i > formShown && frames[i + 1] && frames[i + 1].dacSum < f.dacSum);
  const closing = fadeSteps(frames, start);
  assert.equal(closing[0], defaultSum);
  assert.equal(closing.length, 64, closing.join(' '));
  assert.equal(closing[63], 0);
  await context.close();
});

for (const [name, breakOff] of [
  ['the on-page Ctrl-Break', (page) => page.click('#break')],
  ['Ctrl-C', (page) => page.keyboard.press('Control+c')],
]) {
  test(`${name} in the fifth question leaves "^C" and 128 bytes`, async () => {
    const { context, page } = await session.open({ program: 'applyform' });
    const first = ['Lantern Lo', '5550142207', 'Wildcat!!!', 'USR Couri!'];
    await typeAnswers(page, first);
    await page.keyboard.press('1');
    await breakOff(page);
    await page.waitForFunction(() => window.zintra.ended, null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => window.zintra.ended.exitCode), 255);
    // Natively the same keys, the break once they are read.
    const native = nativeRun('applyform', first.map((a) => a + '\\r').join('') + '1\\x03', { end: true });
    await expectScreen(page, native.frames);
    const downloaded = await downloadedFile(page);
    assert.equal(downloaded.length, 128);
    assert.ok(downloaded.equals(native.file), 'the file differs from the native run\'s');
    await context.close();
  });
}

test('a WEXLNET.APP that cannot be written ends the form with the native failure line', async () => {
  // A directory of that name: the create fails, as for a read-only file.
  const { context, page } = await session.open({
    program: 'applyform',
    beforeRun: (module) => module.FS.mkdir('WEXLNET.APP'),
  });
  await page.waitForFunction(() => window.zintra.ended);
  assert.equal(await page.evaluate(() => window.zintra.ended.exitCode), 5);
  await expectScreen(page, nativeRun('applyform', '', { end: true, prepare: (dir) => fs.mkdirSync(path.join(dir, 'WEXLNET.APP')) }).frames);
  assert.match(await page.textContent('#status'), /runtime error 5/);
  assert.equal(await page.isHidden('#download'), true, 'no file to offer');
  await context.close();
});

test('the cursor blinks while the form waits for an answer', async () => {
  const { context, page } = await session.open({ program: 'applyform' });
  await typeAnswers(page, ['x']);
  const [shown, hidden] = nativeRun('applyform', 'x\\r').frames;  // text shown; cursor on, then off
  assert.ok(!shown.equals(hidden), 'the cursor shows in the native frames');
  await expectScreen(page, [shown], { timeout: 2000 });
  await expectScreen(page, [hidden], { timeout: 2000 });
  await expectScreen(page, [shown], { timeout: 2000 });
  await context.close();
});
