// The page offline: every file of one build precached under the build's
// name, answered from that cache; the page itself from the network first,
// so a new build is found, and from the cache without a network. A new
// build's worker takes over at once and removes the caches of older builds.
'use strict';
const BUILD = '@BUILD@';
const CACHE = 'quarvellon-' + BUILD;
const FILES = ['./', 'quarvellon.js?v=' + BUILD, 'quarvellon.wasm?v=' + BUILD, 'quarvellon.data?v=' + BUILD,
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(n => n.startsWith('quarvellon-') && n !== CACHE)
                                    .map(n => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() =>
      caches.open(CACHE).then(cache => cache.match('./')).then(r => r || Response.error())));
    return;
  }
  event.respondWith(caches.open(CACHE).then(cache => cache.match(request))
    .then(hit => hit || fetch(request)));
});
