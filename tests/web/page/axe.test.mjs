// axe-core on the page in each of its states: the title, a drop-down, an
// article (with the text view shown, its colours included) and the form.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { pageSession } from './harness.mjs';

const session = pageSession();
const axeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

async function violations(page) {
  await page.addScriptTag({ path: axeScript });
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return found.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
}

const states = [
  { name: 'the title', open: {}, keys: [] },
  { name: 'a drop-down', open: {}, keys: ['ArrowRight', 'Enter', 'ArrowDown'] },
  { name: 'an article, text shown', open: { address: '#news' }, keys: [], text: true },
  { name: 'the form', open: { program: 'applyform' }, keys: [] },
];

for (const state of states) {
  test(`axe finds nothing in ${state.name}`, async () => {
    const { context, page } = await session.open(state.open);
    for (const key of state.keys) await page.keyboard.press(key);
    if (state.text) await page.click('#text-toggle');
    await page.waitForTimeout(200);
    assert.deepEqual(await violations(page), []);
    await context.close();
  });
}
