// The service worker of a page served from a website. CACHE_NAME and PRECACHE are filled in when
// it is built: the cache is named after the application's version and holds every shipped file.
/* global CACHE_NAME, PRECACHE */

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(PRECACHE)));
});

// A new version's worker drops the caches of every earlier one.
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys().then((names) =>
      Promise.all(names.filter((name) => name !== CACHE_NAME).map((name) => caches.delete(name))))
  );
});

// Only GET is answered here; account POSTs go straight to the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.match(event.request).then((cached) => cached || fetch(event.request))
  );
});
