// The page's figures, measured in headless Chromium (never a test):
//
//   make web && node bench/web/page_bench.js [LOADS] [KEYS] [OTHER_PAGE]
//
// with the page served by the tests' own server, or by nginx with KELDO_WEB_SERVER=nginx
// (tests/web/support.js);
// - the first screen: from the navigation's start to the title and the first page drawn (the
//   page's performance mark "keldo-first-screen"), over LOADS fresh loads (15), each in a
//   browser context of its own, so that nothing is cached and no service worker is there; the
//   median and the spread. With OTHER_PAGE (a page folder, say a copy of build/web/page from
//   before a change), its loads take turns with this page's, each pair in the other order from
//   the last, so that both meet the same load of the machine; and the median of this page's time
//   less the other's, pair by pair;
// - the same with a stored file already there (the output file of an earlier visit, 500 aliases);
// - a repeat visit: the first screen of a second visit in the same context, the page's service
//   worker installed by the first and the server stopped in between, over LOADS contexts: in the
//   same tab (as a reload is), and in a new tab, whose new renderer starts first;
// - a key to the redrawn page: from the key's keydown to the page's rows changed and laid out,
//   over KEYS keys (200) of each kind: a new page, and a send; to the frame that shows it painted
//   (the slots' buttons and the status line changed with it), taken where the task after that
//   frame's animation callbacks runs; and to the next key wait, which for a send comes once the
//   file is stored;
// - the sizes of what the page's folder serves, gzipped (each file's gzip copy, or the file
//   gzipped at level 9 where it has none), the PNG icons and licence texts aside, and their sum.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import * as web from "../../tests/web/support.js";

const loads = Number(process.argv[2] ?? 15);
const keys = Number(process.argv[3] ?? 200);
const otherPage = process.argv[4];
const missing = web.missingForTests();
if (missing) {
  console.error(`page_bench: ${missing}`);
  process.exit(1);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function figures(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
  return `median ${median(values).toFixed(2)} ms (min ${sorted[0].toFixed(2)}, 90% ${at(0.9).toFixed(2)}, ` +
    `max ${sorted[sorted.length - 1].toFixed(2)}; ${values.length} samples)`;
}

// The files of the folder `dir`, as paths inside it.
function filesIn(dir) {
  return readdirSync(dir, { recursive: true }).filter((file) => statSync(join(dir, file)).isFile()).sort();
}

const world = await web.startWorld("bench");
const other = otherPage ? await web.serve(otherPage, world.scratch) : null;
try {
  const firstScreenMark = (tab) => tab.evaluate(() => performance.getEntriesByName("keldo-first-screen")[0].startTime);
  // A file stored as the page stores its output file, before the page is first opened: KELDO's
  // header and rule line (the page adds to no other file), then the aliases.
  const storedAliases = ["Output from KELDO v2.0, by Jorv Quembrix & Tobb Dallvek", `${"\xC4".repeat(79)} `,
    ...Array.from({ length: 500 }, (_, k) => `Alias number ${k}`)].join("\r\n");
  const firstScreen = async (url, { stored = false } = {}) => {
    const context = await world.browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.setViewport({ width: 1280, height: 800 });
    if (stored) {
      // A document of the page's own origin, not the page: its service worker's script, as text.
      await tab.goto(new URL("service-worker.js", url).href);
      await web.storedFile(tab, "NAMES.TXT", Buffer.from(storedAliases, "latin1"));
    }
    await tab.goto(url);
    await web.waitForState(tab, "key-wait");
    const time = await firstScreenMark(tab);
    await context.close();
    return time;
  };
  // One load first, not counted: the browser's own first start.
  await firstScreen(world.url("?at=12:34:56"));
  const firstScreens = [];
  const otherFirstScreens = [];
  for (let load = 0; load < loads; ++load) {
    if (other && load % 2 === 1) otherFirstScreens.push(await firstScreen(`${other.url}?at=12:34:56`));
    firstScreens.push(await firstScreen(world.url("?at=12:34:56")));
    if (other && load % 2 === 0) otherFirstScreens.push(await firstScreen(`${other.url}?at=12:34:56`));
  }
  const storedFirstScreens = [];
  for (let load = 0; load < loads; ++load) {
    storedFirstScreens.push(await firstScreen(world.url("?at=12:34:56"), { stored: true }));
  }

  // A second visit, the server gone: each context has a server of its own, stopped after the
  // first visit has installed the service worker; the visit again in the same tab (as a reload
  // is), then in a new tab (a new renderer, with its own start).
  const sameTabVisits = [];
  const newTabVisits = [];
  for (let load = 0; load < loads; ++load) {
    const server = await web.serve(web.pageDir, world.scratch);
    const context = await world.browser.createBrowserContext();
    try {
      const first = await context.newPage();
      await first.setViewport({ width: 1280, height: 800 });
      await first.goto(`${server.url}?at=12:34:56&out=first.txt`);
      await web.waitForState(first, "key-wait");
      await first.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
      await server.close();
      await first.goto(`${server.url}?at=12:34:56&out=again.txt`);
      await web.waitForState(first, "key-wait");
      sameTabVisits.push(await firstScreenMark(first));
      await first.close();
      const tab = await context.newPage();
      await tab.setViewport({ width: 1280, height: 800 });
      await tab.goto(`${server.url}?at=12:34:56`);
      await web.waitForState(tab, "key-wait");
      newTabVisits.push(await firstScreenMark(tab));
    } finally {
      await context.close();
      await server.close();
    }
  }

  const tab = await world.browser.newPage();
  await tab.setViewport({ width: 1280, height: 800 });
  // Times every key from its keydown to the first change of the rows, with the layout it needs,
  // to the frame painted after it, and to the next key wait.
  await tab.evaluateOnNewDocument(() => {
    window.keyTimes = [];
    let key;
    const afterPaint = new MessageChannel();
    afterPaint.port1.onmessage = ({ data }) => {
      const timed = window.keyTimes.find((times) => times.id === data) ?? key;
      if (timed && timed.id === data) timed.painted = performance.now() - timed.pressed;
    };
    let keys = 0;
    window.addEventListener("keydown", () => {
      key = { id: ++keys, pressed: performance.now() };
    }, true);
    document.addEventListener("DOMContentLoaded", () => {
      const screen = document.getElementById("screen");
      new MutationObserver((changes) => {
        if (key === undefined) return;
        if (key.redrawn === undefined && changes.some((change) => change.target !== screen)) {
          void document.body.offsetHeight;
          key.redrawn = performance.now() - key.pressed;
          const id = key.id;
          requestAnimationFrame(() => afterPaint.port2.postMessage(id));
        }
        if (changes.some((change) => change.attributeName === "data-waits")) {
          key.waiting = performance.now() - key.pressed;
          window.keyTimes.push(key);
          key = undefined;
        }
      }).observe(screen, { attributes: true, childList: true, characterData: true, subtree: true });
    });
  });
  await tab.goto(world.url("?at=12:34:56&out=bench.txt"));
  await web.waitForState(tab, "key-wait");
  const timed = async (pattern) => {
    await tab.evaluate(() => { window.keyTimes = []; });
    for (let k = 0; k < keys; ++k) await web.press(tab, [pattern[k % pattern.length]]);
    await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 50))));
    return tab.evaluate(() => window.keyTimes);
  };
  const newPage = await timed(["q"]);
  const send = await timed(["a", "q"]).then((times) => times.filter((_, k) => k % 2 === 0));
  const redrawn = (times) => times.map((time) => time.redrawn);
  const painted = (times) => times.map((time) => time.painted);
  const waiting = (times) => times.map((time) => time.waiting);

  // What a folder serves, as the browser gets it gzipped: the build's gzip copy of each file, or
  // the file gzipped at level 9; the PNG icons and the licence texts aside.
  const servedSizes = (dir) => filesIn(dir).filter((file) => !/\.(gz|png)$|(^|\/)LICENSE[^/]*$/.test(file))
    .map((file) => {
      const copy = join(dir, `${file}.gz`);
      const bytes = existsSync(copy) ? statSync(copy).size : gzipSync(readFileSync(join(dir, file)), { level: 9 }).length;
      return [file, statSync(join(dir, file)).size, bytes];
    });
  const servedBytes = (dir) => servedSizes(dir).reduce((sum, [, , bytes]) => sum + bytes, 0);

  console.log(`server: ${web.webServer === "nginx" ? "nginx (web/nginx/keldo.conf)" : "the tests' own"}`);
  console.log(`first screen after navigation (${loads} fresh loads): ${figures(firstScreens)}`);
  if (other) {
    console.log(`first screen of ${otherPage}, in turns with it: ${figures(otherFirstScreens)}`);
    const differences = firstScreens.map((time, load) => time - otherFirstScreens[load]);
    console.log(`this page's first screen less the other's, pair by pair: median ${median(differences).toFixed(2)} ms`);
  }
  console.log(`first screen after navigation, a stored file there (${loads} fresh loads): ${figures(storedFirstScreens)}`);
  console.log(`first screen of a repeat visit, from the service worker, the server stopped, same tab: ${figures(sameTabVisits)}`);
  console.log(`first screen of a repeat visit, from the service worker, the server stopped, new tab: ${figures(newTabVisits)}`);
  console.log(`key to redrawn page, new page: ${figures(redrawn(newPage))}`);
  console.log(`key to redrawn page, send: ${figures(redrawn(send))}`);
  console.log(`key to its painted frame, new page: ${figures(painted(newPage))}`);
  console.log(`key to its painted frame, send: ${figures(painted(send))}`);
  console.log(`key to the next key wait, new page: ${figures(waiting(newPage))}`);
  console.log(`key to the next key wait, send (the file stored): ${figures(waiting(send))}`);
  for (const [file, size, bytes] of servedSizes(web.pageDir)) console.log(`${file}: ${size} bytes, ${bytes} gzipped`);
  const total = servedBytes(web.pageDir);
  console.log(`what the page's folder serves, gzipped: ${total} bytes (${(total / 1024).toFixed(1)} KB)`);
  if (other) console.log(`${otherPage}, served gzipped: ${servedBytes(otherPage)} bytes`);
} finally {
  await other?.close();
  await world.close();
}
