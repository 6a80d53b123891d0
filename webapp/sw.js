'use strict';

// A new application version must come with a new cache name, so activation drops the old files.
const CACHE_NAME = 'tovra-house-rent-v1.0.0';
const PRECACHE = [
  './',
  'index.html',
  'styles.css',
  'app.js',
  'config.js',
  'manifest.json',
  'assets/icon.svg',
  'assets/rental-bg.svg',
  'assets/photo-placeholder.svg',
  'assets/tenant1.svg',
  'assets/tenant2.svg',
  'assets/id-front.svg',
  'assets/id-back.svg'
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE_NAME).then((cache) => cache.addAll(PRECACHE)));
});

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
