// The site's service worker: keeps this build's files, so a visitor who came
// once reads the whole issue offline. tools/build-web.sh writes in the
// build's files and version; a new build is a new sw.js, which the browser
// installs on the next visit, and whose activation drops the old files.
'use strict';
const kVersion = 'BUILD_VERSION';
const kFiles = BUILD_FILES;
const kCache = 'zintra-' + kVersion;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('zintra-') && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  if (request.mode === 'navigate') {
    // The page revalidates: the network's when there is one, else this build's.
    event.respondWith(fetch(request).catch(() => caches.open(kCache).then((cache) => cache.match('./'))));
    return;
  }
  // The other files' names change with their contents: the cache first.
  event.respondWith(caches.open(kCache).then((cache) => cache.match(request)).then((hit) => hit || fetch(request)));
});
