// Keeps the game's files so that it starts without a network once it has been visited: the
// network first, so a new version arrives as soon as it can, the kept copy when it cannot.
// Every fetch asks the server whether its file changed, past the browser's own cache: a
// server that sends no Cache-Control would otherwise have the new page run the old game.
"use strict";
const CACHE = "fusewalk-@PROJECT_VERSION@";
const FILES = ["./", "index.html", "fusewalk.js", "fusewalk.wasm", "fusewalk-audio.wasm",
               "speaker-worklet.js", "fusewalk-verify.js", "fusewalk-verify.wasm",
               "verify-worker.js", "manifest.webmanifest", "icon.svg", "icon-192.png",
               "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request, { cache: "no-cache" }).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      // Kept under its name alone: one copy of each file, whatever build asked for it.
      const url = new URL(request.url);
      caches.open(CACHE).then((cache) => cache.put(url.origin + url.pathname, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })
    .then((kept) => kept || Response.error())));
});
