// The page offline: every file of one build precached under the build's
// name, answered from that cache; the page itself from the network first,
// so a new build is found, and from the cache without a network.
//
// A page of a new build is handed out only once that build's files are
// offline: when the network's page names another build, its worker is
// installed first (its install step holds the files), so a reload without
// a network right after still plays the build last loaded. The new worker
// takes over at once. The cache of an older build goes only when no page
// holds that build's lock (index.html takes it), at activation and at each
// later load.
'use strict';
const BUILD = '@BUILD@';
const PREFIX = 'quarvellon-';
const CACHE = PREFIX + BUILD;
const FILES = ['./', 'quarvellon.js?v=' + BUILD, 'quarvellon.wasm?v=' + BUILD, 'quarvellon.data?v=' + BUILD,
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];
// How long a load waits for a new build's files.
const kInstallMs = 10000;

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(self.clients.claim().then(tidy));
});

// The builds whose pages are open, or null when that cannot be told.
async function buildsInUse() {
  if (self.navigator && navigator.locks && navigator.locks.query) {
    const { held = [], pending = [] } = await navigator.locks.query();
    const lock = PREFIX + 'build-';
    return new Set([...held, ...pending].map(l => l.name || '').filter(n => n.startsWith(lock))
                                         .map(n => n.slice(lock.length)));
  }
  const pages = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  return pages.length === 0 ? new Set() : null;
}
// Removes the caches of other builds that no page uses.
async function tidy() {
  const others = (await caches.keys()).filter(n => /^quarvellon-[0-9a-f]+$/.test(n) && n !== CACHE);
  if (others.length === 0) return;
  const used = await buildsInUse();
  if (!used) return;
  await Promise.all(others.filter(n => !used.has(n.slice(PREFIX.length))).map(n => caches.delete(n)));
}

// The build a page names (index.html's data-build), or null.
async function buildOf(response) {
  if (!response.ok || !(response.headers.get('Content-Type') || '').startsWith('text/html')) return null;
  const found = /data-build="([0-9a-f]+)"/.exec(await response.clone().text());
  return found ? found[1] : null;
}
async function holds(build) {
  if (!await caches.has(PREFIX + build)) return false;
  const cache = await caches.open(PREFIX + build);
  return !!(await cache.match('./')) && !!(await cache.match('quarvellon.wasm?v=' + build));
}
// Until the worker of a new build has its files (or could not get them).
async function installed(build) {
  if (await holds(build)) return;
  const registration = self.registration;
  let worker = registration.installing || registration.waiting;
  if (!worker) {
    try {
      await registration.update();
    } catch (e) {
      return;
    }
    worker = registration.installing || registration.waiting;
  }
  if (!worker) return;
  await new Promise(resolve => {
    const timer = setTimeout(resolve, kInstallMs);
    const check = () => {
      if (worker.state === 'installing') return;
      clearTimeout(timer);
      resolve();
    };
    worker.addEventListener('statechange', check);
    check();
  });
}
async function navigate(event) {
  let response;
  try {
    response = await fetch(event.request);
  } catch (e) {
    const cached = await (await caches.open(CACHE)).match('./');
    return cached || Response.error();
  }
  // Only the worker of the build loaded tidies: an older one could take
  // the cache a new worker is filling.
  const build = await buildOf(response);
  if (build && build !== BUILD) await installed(build);
  else event.waitUntil(tidy());
  return response;
}
// A file from this build's cache; one named by another build from that
// build's cache while it is kept; else from the network.
async function answer(request) {
  const hit = await (await caches.open(CACHE)).match(request);
  if (hit) return hit;
  const build = new URL(request.url).searchParams.get('v');
  if (build && build !== BUILD && await caches.has(PREFIX + build)) {
    const kept = await (await caches.open(PREFIX + build)).match(request);
    if (kept) return kept;
  }
  return fetch(request);
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? navigate(event) : answer(request));
});
