// Glimmerbox's service worker: keeps every file of the page, so that it starts offline after one
// visit, and serves them with the cross-origin isolation headers that the program's threads
// need, so that any static host will do.
'use strict';
const VERSION = '@GB_WEB_VERSION@';
const FILES = @GB_WEB_FILES@;
const CACHE = 'glimmerbox-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('glimmerbox-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, {status: response.status, statusText: response.statusText, headers});
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page itself by its folder's address, whatever the query (?tour and the like).
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, {ignoreSearch: request.mode === 'navigate'})
      .then((hit) => hit || fetch(request))
      .then(isolated)));
});
