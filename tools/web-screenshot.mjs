// The README's picture of the web edition: the built site (tools/build-web.sh)
// in headless chromium at 1280x720, opened at an entry's address.
//   node tools/web-screenshot.mjs [out.png]   (default docs/screenshots/web-page.png)
import path from 'node:path';
import { launch, repo, serve } from '../tests/web/page/harness.mjs';

const out = process.argv[2] || path.join(repo, 'docs/screenshots/web-page.png');
const server = await serve();
const browser = await launch();
const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
await page.goto(server.url + '#essay');
await page.waitForFunction(() => window.zintra.reader && window.zintra.reader.viewing > 0);
await page.waitForTimeout(200);
await page.screenshot({ path: out });
await browser.close();
server.close();
console.log('wrote ' + out);
