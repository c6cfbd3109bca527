// The built site through a real nginx with docs/nginx-site.conf: each file
// precompressed as the browser accepts it, the hashed names cached for a
// year and the rest revalidated, and every file the site names is there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { site } from './harness.mjs';
import { startNginx } from './nginx.mjs';

let server;
before(async () => {
  server = await startNginx();
});
after(async () => {
  await server?.close();
});

// The raw answer, undecoded.
function get(name, encoding) {
  return new Promise((resolve, reject) => {
    http.get(new URL(name, server.url), { headers: { 'accept-encoding': encoding } }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

const hashed = /\.[0-9a-f]{12}\.(js|css|wasm)$/;
const files = fs.readdirSync(site).filter((name) => !/\.(gz|br)$/.test(name));

test('every file comes as brotli, gzip or itself, whichever the browser takes', async () => {
  for (const name of files) {
    const original = fs.readFileSync(path.join(site, name));
    const compressed = !name.endsWith('.png');
    for (const [accept, encoding, decode] of [
      ['br, gzip', 'br', zlib.brotliDecompressSync], ['gzip', 'gzip', zlib.gunzipSync], ['identity', undefined, (b) => b],
    ]) {
      const answer = await get(name, accept);
      assert.equal(answer.status, 200, name);
      assert.equal(answer.headers['content-encoding'], compressed ? encoding : undefined, `${name} for ${accept}`);
      assert.ok((compressed ? decode : (b) => b)(answer.body).equals(original), `${name} for ${accept}: not the file`);
    }
  }
});

test('hashed names are cached for a year, everything else revalidates', async () => {
  assert.ok(files.some((name) => hashed.test(name)), 'no hashed file in the site');
  for (const name of [...files, '']) {
    const { headers } = await get(name, 'gzip');
    const expected = hashed.test(name) ? 'public, max-age=31536000, immutable' : 'no-cache';
    assert.equal(headers['cache-control'], expected, name || '/');
  }
  const types = { 'index.html': 'text/html', 'manifest.webmanifest': 'application/manifest+json', 'sw.js': 'application/javascript' };
  for (const [name, type] of Object.entries(types)) assert.ok((await get(name, 'gzip')).headers['content-type'].startsWith(type), name);
  const wasm = files.find((name) => name.endsWith('.wasm'));
  assert.equal((await get(wasm, 'gzip')).headers['content-type'], 'application/wasm');
});

test('every file the page, its script, the worker and the manifest name is served', async () => {
  const text = (name) => fs.readFileSync(path.join(site, name), 'utf8');
  const script = files.find((name) => /^zintra\.[0-9a-f]{12}\.js$/.test(name));
  const named = new Set();
  for (const [, ref] of text('index.html').matchAll(/(?:href|src|content)="([^"#:]+\.[a-z]+)"/g)) named.add(ref);
  for (const [, ref] of text(script).matchAll(/'([\w.-]+\.(?:js|wasm))'/g)) named.add(ref);
  for (const [, ref] of text('sw.js').matchAll(/'([\w./-]+)'/g)) if (ref.includes('.')) named.add(ref);  // not its version
  for (const icon of JSON.parse(text('manifest.webmanifest')).icons) named.add(icon.src);
  for (const name of ['reader', 'applyform', 'zintra']) assert.ok([...named].some((ref) => ref.startsWith(name + '.')), `nothing names ${name}`);
  for (const ref of named) assert.equal((await get(ref, 'gzip')).status, 200, ref);
  assert.equal((await get('no-such-file.js', 'gzip')).status, 404);
});
