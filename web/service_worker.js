// Keeps the site in the browser, so that after one visit the page, the module, the documents and
// the lessons open without a network. The build writes its id and its files in the two lines
// below: a new build is a new worker, which fills a cache of its own and then drops the old one.
const BUILD_ID = '@BUILD_ID@';
const SITE_FILES = ['@SITE_FILES@'];

const CACHE_PREFIX = 'hydral-';
const CACHE_NAME = CACHE_PREFIX + BUILD_ID;

// The files as this build made them: fetched past the browser's HTTP cache, which may still hold
// the last build's.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE_NAME);
    await cache.addAll(SITE_FILES.map((file) => new Request(file, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

// Only this build's cache is kept; the open pages are told (they see a new controller).
self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name !== CACHE_NAME) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A file of the site from the cache, whatever its query (?keys=..., ?handbook.md); anything
// else from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE_NAME);
    return (await cache.match(request, { ignoreSearch: true })) ?? fetch(request);
  })());
});
