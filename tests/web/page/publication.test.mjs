// The page as a publication: every entry's text in the page and in its
// accessibility tree, as its source has it; an address per entry that opens
// it on the canvas, Back and Forward between an entry and its menu; the page
// without JavaScript.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { expectScreen, nativeFrames, pageSession, repo } from './harness.mjs';

const session = pageSession();
const issue = path.join(repo, 'reader/issue');

// The manifest's entries in order: file and name.
const manifestEntries = (() => {
  const entries = [];
  for (const line of fs.readFileSync(path.join(issue, 'manifest.txt'), 'utf8').split('\n')) {
    if (/^\[entry \d+\]/.test(line)) entries.push({});
    const field = /^(file|name|title): "(.*)"$/.exec(line);
    if (field && entries.length) entries[entries.length - 1][field[1]] = field[2];
  }
  return entries;
})();

// Code page 437 as the system's own table has it.
const cp437 = (() => {
  const source = fs.readFileSync(path.join(repo, 'console/pc/include/console/cp437.h'), 'utf8');
  const table = source.slice(source.indexOf('kCp437ToUnicode'));
  return [...table.slice(0, table.indexOf('};')).matchAll(/0x([0-9A-Fa-f]{4})/g)].map((m) => String.fromCodePoint(parseInt(m[1], 16)));
})();

// The lines of an ANSI text as an editor draws them: colours dropped,
// cursor-forward runs as blanks, an 80-column wrap, CR LF line ends.
function ansiLines(bytes) {
  const lines = [''];
  for (let i = 0; i < bytes.length && bytes[i] !== 0x1a; ++i) {
    if (bytes[i] === 0x1b) {
      let end = i + 2;
      while (!/[A-Za-z]/.test(String.fromCharCode(bytes[end]))) ++end;
      if (bytes[end] === 0x43) lines[lines.length - 1] += ' '.repeat(Number(Buffer.from(bytes.subarray(i + 2, end)).toString()) || 1);
      i = end;
    } else if (bytes[i] === 0x0d) {
      // the LF after it ends the line
    } else if (bytes[i] === 0x0a) {
      lines.push('');
    } else {
      if (lines[lines.length - 1].length === 80) lines.push('');
      lines[lines.length - 1] += cp437[bytes[i]];
    }
  }
  return lines;
}

function sourceLines(entry) {
  const file = path.join(issue, entry.file);
  const lines = entry.file.endsWith('.ans') ? ansiLines(fs.readFileSync(file)) : fs.readFileSync(file, 'utf8').split('\n');
  const trimmed = lines.map((line) => line.replace(/\s+$/, ''));
  while (trimmed.length && trimmed[trimmed.length - 1] === '') trimmed.pop();
  return trimmed;
}

// The keys a visitor walks from the title to an entry: along the bar, into
// its drop-down, down to the item, Enter (C escapes for web_frame_dump).
async function walkTo(page, name) {
  const { menu, item } = await page.evaluate((id) => {
    const link = document.querySelector(`#contents a[href="#${id}"]`);
    const list = link.closest('ul');
    return { menu: [...document.querySelectorAll('#contents ul')].indexOf(list), item: [...list.children].indexOf(link.parentElement) };
  }, name);
  return '\\x00\\x4d'.repeat(menu) + '\\r' + '\\x00\\x50'.repeat(item) + '\\r';
}

test('each entry\'s text in the page is its source\'s, line for line', async () => {
  const { context, page } = await session.open();
  const shown = await page.evaluate(() => [...document.querySelectorAll('#text article')].map((article) => ({
    name: article.id, title: article.querySelector('h2').textContent, text: article.querySelector('pre').textContent,
  })));
  assert.equal(shown.length, manifestEntries.length);
  manifestEntries.forEach((entry, i) => {
    assert.equal(shown[i].name, entry.name);
    assert.equal(shown[i].title, entry.title);
    const lines = shown[i].text.split('\n');
    if (lines[lines.length - 1] === '') lines.pop();
    while (lines.length && lines[lines.length - 1] === '') lines.pop();
    assert.deepEqual(lines, sourceLines(entry), entry.file);
  });
  await context.close();
});

test('the accessibility tree reaches every entry\'s title and text', async () => {
  const { context, page } = await session.open();
  await page.waitForFunction(() => document.documentElement.classList.contains('text-ready'));
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const squeeze = (text) => text.replace(/\s+/g, ' ').trim();
  const read = squeeze(nodes.filter((n) => !n.ignored && n.role?.value === 'StaticText').map((n) => n.name?.value ?? '').join(''));
  const headings = nodes.filter((n) => !n.ignored && n.role?.value === 'heading').map((n) => n.name?.value);
  for (const entry of manifestEntries) {
    assert.ok(headings.includes(entry.title), `no heading "${entry.title}"`);
    for (const line of sourceLines(entry).filter((l) => l.trim() !== ''))
      assert.ok(read.includes(squeeze(line)), `${entry.name}: "${squeeze(line)}" is not read out`);
  }
  const landmarks = nodes.filter((n) => !n.ignored).map((n) => n.role?.value);
  for (const role of ['banner', 'main', 'navigation', 'contentinfo']) assert.ok(landmarks.includes(role), role);
  await context.close();
});

// The times the browser began its frames, from before the page's scripts.
function recordAnimationFrames() {
  window.animationFrames = [];
  const tick = () => {
    window.animationFrames.push(performance.now());
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

test('loading an entry\'s address opens it on the canvas, with its title and text view', async () => {
  for (const entry of manifestEntries) {
    const { context, page } = await session.open({ address: '#' + entry.name, init: recordAnimationFrames });
    const keys = await walkTo(page, entry.name);
    await expectScreen(page, nativeFrames('reader', keys));
    // No replay to see: the title screen and the walk's frames all come
    // before the browser's next frame, which already shows the entry.
    const between = await page.evaluate(() => {
      const { frames } = window.zintra;
      return window.animationFrames.filter((t) => t > frames[0].t && t < frames[frames.length - 1].t).length;
    });
    assert.equal(between, 0, `${entry.name}: the browser drew a frame during the walk`);
    assert.equal(await page.evaluate(() => scrollY), 0, 'the page scrolled to the hidden text');
    assert.equal(await page.title(), `${entry.title} — ZINTRA issue 7 — QoRIX`);
    assert.equal(await page.getAttribute(`#${entry.name}`, 'class'), 'open');
    assert.equal(await page.textContent('#announce'), entry.title);
    // Back: the menu it would have been opened from, then nothing of the site.
    await page.goBack();
    await expectScreen(page, nativeFrames('reader', keys + '\\x1b'));
    assert.equal(new URL(page.url()).hash, '');
    assert.equal(await page.title(), 'ZINTRA issue 7 — QoRIX');
    await context.close();
  }
});

test('an entry opened on the canvas gets its address; Back goes to its menu, Forward reopens it', async () => {
  const { context, page } = await session.open();
  const keys = await walkTo(page, 'trivia');
  for (const key of ['ArrowRight', 'Enter', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
  await expectScreen(page, nativeFrames('reader', keys));
  assert.equal(new URL(page.url()).hash, '#trivia');
  await page.goBack();
  await expectScreen(page, nativeFrames('reader', keys + '\\x1b'));
  assert.equal(new URL(page.url()).hash, '');
  await page.goForward();
  await expectScreen(page, nativeFrames('reader', keys + '\\x1b\\r'));
  assert.equal(new URL(page.url()).hash, '#trivia');
  // Esc on the canvas leaves the entry and its address; a link to another
  // entry walks there from the menu.
  await page.keyboard.press('Escape');
  await expectScreen(page, nativeFrames('reader', keys + '\\x1b\\r\\x1b'));
  assert.equal(new URL(page.url()).hash, '');
  await page.evaluate(() => { location.hash = '#top-picks'; });
  await expectScreen(page, nativeFrames('reader', await walkTo(page, 'top-picks')));
  // The form has its address too; Back returns to the reader.
  await page.click('.program[data-program="applyform"]');
  assert.equal(new URL(page.url()).hash, '#applyform');
  await page.goBack();
  await page.waitForFunction(() => window.zintra.program === 'reader');
  assert.equal(new URL(page.url()).hash, '#top-picks');
  await expectScreen(page, nativeFrames('reader', await walkTo(page, 'top-picks')));
  await context.close();
});

test('an unknown or malformed address shows the title screen', async () => {
  for (const address of ['#no-such-entry', '#%E0%A4%A']) {
    const { context, page, errors } = await session.open({ address });
    await expectScreen(page, nativeFrames('reader', ''));
    assert.equal(await page.title(), 'ZINTRA issue 7 — QoRIX');
    assert.deepEqual(errors, [], address);
    await context.close();
  }
});

test('the Text button shows the text view, which follows the canvas', async () => {
  const { context, page } = await session.open();
  assert.ok((await page.locator('#text').boundingBox()).height <= 1, 'the text view is hidden at first');
  await page.click('#text-toggle');
  assert.equal(await page.getAttribute('#text-toggle', 'aria-pressed'), 'true');
  await page.locator('#screen').focus();
  for (const key of ['Enter', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
  await page.waitForFunction(() => document.getElementById('members').classList.contains('open'));
  const visible = await page.evaluate(() => {
    const view = document.getElementById('text').getBoundingClientRect();
    const heading = document.getElementById('members-title').getBoundingClientRect();
    return heading.height > 0 && heading.top >= view.top && heading.bottom <= view.bottom;
  });
  assert.ok(visible, 'the open entry\'s heading is in the text view');
  await context.close();
});

test('without JavaScript the page shows the title picture, the contents and every text', async () => {
  const { context, page } = await session.open({ context: { javaScriptEnabled: false }, noProgram: true });
  const picture = page.locator('#frame img');
  assert.match(await picture.getAttribute('alt'), /title picture/);
  assert.ok(await picture.evaluate((img) => img.complete && img.naturalWidth === 720), 'title.png loads');
  // The share picture and this one: the title screen as the page's rasterizer draws it.
  const pixels = Buffer.from(await picture.evaluate((img) => {
    const canvas = Object.assign(document.createElement('canvas'), { width: 720, height: 400 });
    const context = canvas.getContext('2d');
    context.drawImage(img, 0, 0);
    const data = context.getImageData(0, 0, 720, 400).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  }), 'base64');
  assert.ok(nativeFrames('reader', '').some((frame) => frame.equals(pixels)), 'title.png is not the title screen');
  assert.equal(await page.locator('#screen').isVisible(), false);
  assert.equal(await page.locator('#contents a').count(), manifestEntries.length);
  for (const entry of manifestEntries) {
    const box = await page.locator(`#${entry.name} pre`).boundingBox();
    assert.ok(box && box.height > 10, `${entry.name} is shown`);
  }
  await context.close();
});
