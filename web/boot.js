// The program, fetched, compiled and its script read as early as the page lets them be: this
// module runs as soon as it has arrived, before the page is parsed to its end, and page.js takes
// what it began. The page's service worker is registered by offline.js once the first screen is up.
const programUrl = new URL("keldo.wasm", import.meta.url);

export const compiledProgram = WebAssembly.compileStreaming(fetch(programUrl, { credentials: "same-origin" }))
  .catch(() => fetch(programUrl, { credentials: "same-origin" }).then((response) => response.arrayBuffer())
    .then((bytes) => WebAssembly.compile(bytes)));

export const programScript = import("./keldo.js");

import("./offline.js");
