// The page offline: every file of one build held under the build's name
// and answered from there; the page itself from the network first, so a new
// build is found, and from the cache without a network.
//
// A page of a new build is handed out only once that build's files are
// held (at most kHoldMs after the network answered): the worker that sees
// it fetches them into the new build's cache, the one the new build's
// worker holds at its install step and finds there. The build last handed
// out is the one a load without a network gets. The new worker takes over
// at once; the cache of an older build goes only when no page holds that
// build's lock (index.html takes it), at activation and at each later load.
'use strict';
const BUILD = '@BUILD@';
const PREFIX = 'quarvellon-';
// Where the name of the build last held is kept (not a build's cache).
const LATEST = 'quarvellon-latest';
const kHoldMs = 10000;

const filesOf = build => ['./', 'quarvellon.js?v=' + build, 'quarvellon.wasm?v=' + build,
                          'quarvellon.data?v=' + build, 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
                          'icon-maskable-512.png'];
const cacheOf = build => PREFIX + build;
const CACHE = cacheOf(BUILD);
const isBuildCache = name => /^quarvellon-[0-9a-f]+$/.test(name);

// The files of `build` in its cache (`page` its page when at hand), then it
// is the latest build.
async function hold(build, page) {
  const cache = await caches.open(cacheOf(build));
  if (page) await cache.put('./', page);
  const missing = [];
  for (const file of filesOf(build)) if (!await cache.match(file)) missing.push(file);
  await cache.addAll(missing);
  await (await caches.open(LATEST)).put('build', new Response(build));
}
async function latest() {
  const kept = await (await caches.open(LATEST)).match('build');
  return kept ? kept.text() : BUILD;
}

self.addEventListener('install', event => {
  event.waitUntil(hold(BUILD).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(tidy().then(() => self.clients.claim()));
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
  const keep = new Set([CACHE, cacheOf(await latest())]);
  const others = (await caches.keys()).filter(n => isBuildCache(n) && !keep.has(n));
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
async function offline() {
  for (const build of new Set([await latest(), BUILD])) {
    if (!await caches.has(cacheOf(build))) continue;
    const page = await (await caches.open(cacheOf(build))).match('./');
    if (page) return page;
  }
  return Response.error();
}
async function navigate(event) {
  let response;
  try {
    response = await fetch(event.request);
  } catch (e) {
    return offline();
  }
  // Only the worker of the build loaded tidies: an older one could take
  // the cache a new build's files are going into.
  const build = await buildOf(response);
  if (build && build !== BUILD) {
    const holding = hold(build, response.clone()).catch(() => {});
    event.waitUntil(holding);
    await Promise.race([holding, new Promise(resolve => setTimeout(resolve, kHoldMs))]);
  } else {
    event.waitUntil(tidy());
  }
  return response;
}
// A file from this build's cache; one named by another build from that
// build's cache while it is kept; else from the network.
async function answer(request) {
  const hit = await (await caches.open(CACHE)).match(request);
  if (hit) return hit;
  const build = new URL(request.url).searchParams.get('v');
  if (build && build !== BUILD && await caches.has(cacheOf(build))) {
    const kept = await (await caches.open(cacheOf(build))).match(request);
    if (kept) return kept;
  }
  return fetch(request);
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? navigate(event) : answer(request));
});
