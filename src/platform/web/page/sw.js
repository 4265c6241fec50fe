'use strict';
// Keeps the game's files for a start without the network: every file is asked of the server
// first, so a new build is taken at once, and the copy kept from the last answer serves when
// the server cannot be reached. Only the page's own files go through here; the game port does
// not.
const kCache = 'frothex-play';
const kFiles = ['./', 'index.html', 'play.js', 'play.css', 'frothex.js', 'frothex.wasm',
  'frothex.worker.js', 'manifest.webmanifest', 'icon-128.png', 'icon-256.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const scope = new URL(self.registration.scope);
  if (request.method !== 'GET' || !request.url.startsWith(scope.href)) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => kept ||
    Response.error())));
});
