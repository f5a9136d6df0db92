// The page offline: every file of the page's folder, kept in the browser's cache under a version
// that is the build's list of the files and their contents, answers the page's requests without
// the network. A new build is a new list, so a new version, which the browser installs beside the
// one in use; it takes over when the page asks it to (offline.js: once no run is under way).

// The page's files and the start of the SHA-256 of each, as served: written by the build
// (web/page-folder.cjs).
const files = {};

const version = Object.entries(files).flat().join(" ");
const scope = new URL(self.registration.scope);

async function digest(bytes) {
  const hash = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return [...hash].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

// The version's name in the cache: its own digest, so that the old ones are told apart from it.
const cacheName = digest(new TextEncoder().encode(version)).then((hash) => `keldo ${hash.slice(0, 16)}`);
const cache = cacheName.then((name) => caches.open(name));

// Each file checked against the list before any is kept: a version whose files were replaced while
// they were fetched is not installed (the browser tries again at its next check).
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(Object.entries(files).map(async ([name, hash]) => {
      const response = await fetch(new URL(name, scope), { cache: "no-cache" });
      const bytes = await response.clone().arrayBuffer();
      if (!response.ok || !(await digest(bytes)).startsWith(hash)) throw new Error(`${name} is not this version's`);
      return [name, response];
    }));
    const kept = await cache;
    await Promise.all(responses.map(([name, response]) => kept.put(new URL(name, scope), response)));
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});

// The versions before this one are removed once it is in use; the first controls the page that
// installed it at once.
self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const current = await cacheName;
    for (const name of await caches.keys()) {
      if (name.startsWith("keldo ") && name !== current) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The page's address, whatever its query (the command line), is index.html.
function cachedName(request) {
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (request.mode === "navigate" && name === "") return "index.html";
  return Object.hasOwn(files, name) ? name : null;
}

self.addEventListener("fetch", (event) => {
  const name = event.request.method === "GET" ? cachedName(event.request) : null;
  if (name === null) return;
  event.respondWith((async () => {
    return (await (await cache).match(new URL(name, scope))) ?? fetch(event.request);
  })());
});
