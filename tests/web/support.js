// What the page's tests share: a scratch folder, the page served from it on 127.0.0.1 by a small
// static server of the test's own or, with KELDO_WEB_SERVER=nginx, by nginx with the shipped
// configuration (nginx.js), headless Chromium with a profile in the scratch folder, and readers
// of the page's screen, state and stored files. Everything started here is ended by
// `close()`, which every test calls in its `after`, whatever happened.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { after, afterEach, before } from "node:test";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

import { missingNginx, startNginx } from "./nginx.js";

export const sourceDir = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const pageDir = process.env.KELDO_PAGE_DIR ?? join(sourceDir, "build/web/page");
export const chromiumPath = process.env.KELDO_CHROMIUM ?? "/usr/bin/chromium";
export const nativeProgram = process.env.KELDO_PROGRAM ?? join(sourceDir, "build/default/keldo");
// The server of the page's tests: "nginx", or the tests' own.
export const webServer = process.env.KELDO_WEB_SERVER === "nginx" ? "nginx" : "own";

// Why the page's tests cannot run here, or null; `withProgram`: tests that compare the page with
// the terminal program, which need it built.
export function missingForTests(withProgram) {
  if (!existsSync(chromiumPath)) return `no Chromium at ${chromiumPath} (apt-get install chromium)`;
  if (!existsSync(join(sourceDir, "tests/web/node_modules/puppeteer-core"))) {
    return "no puppeteer-core in tests/web/node_modules (npm ci --prefix tests/web)";
  }
  if (!existsSync(join(pageDir, "service-worker.js"))) return `no page in ${pageDir} (make web)`;
  if (webServer === "nginx" && missingNginx()) return missingNginx();
  if (withProgram && !existsSync(nativeProgram)) return `no terminal program at ${nativeProgram} (make build)`;
  return null;
}

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".woff2": "font/woff2",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves `dir` on 127.0.0.1 at a port of the system's choosing, with the tests' server (webServer)
// and any files it needs in `scratch`; `close` stops it, and may be called again.
let nginxServers = 0;
export async function serve(dir, scratch) {
  if (webServer === "nginx") return startNginx(join(scratch, `nginx-${++nginxServers}`), dir);
  return serveOwn(dir);
}

// The tests' own server: records every path asked for.
export async function serveOwn(dir) {
  const requests = [];
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    requests.push(path);
    const file = normalize(join(dir, path.endsWith("/") ? `${path}index.html` : path));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return {
    url,
    requests,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      if (server.listening) server.close(done);
      else done();
    }),
  };
}

export function makeScratch(name) {
  return mkdtempSync(join(tmpdir(), `keldo-web-${name}-`));
}

// Chromium, headless, with its profile and downloads in `scratch`, and the home, configuration,
// cache and temporary folders where it writes the rest (crash reports, caches) there too.
export async function launchBrowser(scratch) {
  const { default: puppeteer } = await import("puppeteer-core");
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-features=Translate,MediaRouter"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const folders = {
    HOME: join(scratch, "home"),
    XDG_CONFIG_HOME: join(scratch, "home", ".config"),
    XDG_CACHE_HOME: join(scratch, "home", ".cache"),
    TMPDIR: join(scratch, "tmp"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  return puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir: join(scratch, "profile"),
    args,
    env: { ...process.env, ...folders },
    protocolTimeout: 30000,
  });
}

// The world of a file of tests, made before its first test and ended after its last, its tabs
// closed after each test; the file exits with 77 (skipped), saying why, when the tests cannot run
// (`withProgram` as missingForTests takes it). The world is reached through the object given
// back, from the tests' own bodies on.
export function worldOfTests(name, { withProgram = false } = {}) {
  const missing = missingForTests(withProgram);
  if (missing) {
    // CI runs the tests against nginx and may not skip them.
    if (webServer === "nginx" && missingNginx() && process.env.KELDO_REQUIRE_NGINX === "1") {
      console.log(`FAILED: ${missing}, which KELDO_REQUIRE_NGINX=1 requires`);
      process.exit(1);
    }
    console.log(`SKIPPED: ${missing}`);
    process.exit(77);
  }
  let world = null;
  before(async () => {
    world = await startWorld(name);
  });
  afterEach(async () => {
    await world?.closeTabs();
  });
  after(async () => {
    await world?.close();
  });
  return new Proxy({}, { get: (_, property) => world[property] });
}

// A test's world: a scratch folder, the page's server and a browser; `close` ends them all.
export async function startWorld(name) {
  const scratch = makeScratch(name);
  let server = null;
  let browser = null;
  try {
    server = await serve(pageDir, scratch);
    browser = await launchBrowser(scratch);
  } catch (failure) {
    await browser?.close();
    await server?.close();
    rmSync(scratch, { recursive: true, force: true });
    throw failure;
  }
  return {
    scratch,
    server,
    browser,
    url: (query = "") => `${server.url}${query}`,
    // Closes every tab, as each test does when it ends, so that none holds a file for the next;
    // then forgets what the page kept (its files, the list chosen), so that each test begins anew.
    async closeTabs() {
      for (const tab of await browser.pages()) await tab.close();
      const blank = await browser.newPage();
      // A file of the page's that runs nothing: its origin, without the page.
      await blank.goto(`${server.url}keldo.webmanifest`);
      await blank.evaluate(() => Promise.all(["keldo", "keldo-list"].map((name) => new Promise((done, fail) => {
        const request = indexedDB.deleteDatabase(name);
        request.onsuccess = done;
        request.onerror = () => fail(request.error);
      }))));
      await blank.close();
    },
    async close() {
      try {
        await browser.close();
      } finally {
        await server.close();
        rmSync(scratch, { recursive: true, force: true });
      }
    },
  };
}

// ---- The page ---------------------------------------------------------------------------------

// Opens the page at `query`; with `list` ({name, text or bytes}) the word list is chosen through
// the file picker as a user would, and the run started on the sample list is ended for it.
export async function openPage(world, query = "", { list = null, page = null } = {}) {
  const tab = page ?? (await world.browser.newPage());
  tab.setDefaultTimeout(10000);
  await tab.goto(world.url(query));
  if (list) await chooseList(world, tab, list);
  await waitForState(tab, "key-wait");
  return tab;
}

export async function chooseList(world, tab, list) {
  const file = join(world.scratch, list.name);
  writeFileSync(file, list.bytes ?? Buffer.from(list.text, "latin1"));
  const [chooser] = await Promise.all([tab.waitForFileChooser(), tab.click("label[for=list-file]")]);
  await chooser.accept([file]);
  await tab.waitForFunction((name) => document.getElementById("status").textContent.includes(`Word list: ${name}`),
    {}, list.name);
}

export function waitForState(tab, state, timeout = 10000) {
  return tab.waitForFunction((wanted) => document.getElementById("screen").dataset.state === wanted,
    { timeout }, state);
}

// The key waits of the page's runs so far.
export async function waits(tab) {
  return tab.evaluate(() => Number(document.getElementById("screen").dataset.waits ?? 0));
}

// Waits until the run has taken a key after `before` waits and waits for the next.
async function keyTaken(tab, before) {
  await tab.waitForFunction((count) => Number(document.getElementById("screen").dataset.waits) > count &&
    document.getElementById("screen").dataset.state === "key-wait", {}, before);
}

// Presses each of `keys` ("a", "Enter", "Control+c": puppeteer's key names, modifiers first), one
// at a time, each once the run has taken the one before.
export async function press(tab, keys) {
  // Keys go to the tab in front, as they do for a user.
  await tab.bringToFront();
  for (const key of keys) {
    const before = await waits(tab);
    const [name, ...modifiers] = key.split("+").reverse();
    for (const modifier of modifiers) await tab.keyboard.down(modifier);
    await tab.keyboard.press(name);
    for (const modifier of modifiers.reverse()) await tab.keyboard.up(modifier);
    if (name !== "Escape") await keyTaken(tab, before);
  }
}

// Does `act` (a tap, a click), then waits until the run has taken the key it gives.
export async function giveKey(tab, act) {
  const before = await waits(tab);
  await act();
  await keyTaken(tab, before);
}

// The screen as rows of text, and each cell's colour byte as the page shows it (its computed
// colours read back to the sixteen colours, blink from the page's blink class).
export async function readScreen(tab) {
  return tab.evaluate(() => {
    const palette = ["rgb(0, 0, 0)", "rgb(0, 0, 170)", "rgb(0, 170, 0)", "rgb(0, 170, 170)", "rgb(170, 0, 0)",
      "rgb(170, 0, 170)", "rgb(170, 85, 0)", "rgb(170, 170, 170)", "rgb(85, 85, 85)", "rgb(85, 85, 255)",
      "rgb(85, 255, 85)", "rgb(85, 255, 255)", "rgb(255, 85, 85)", "rgb(255, 85, 255)", "rgb(255, 255, 85)",
      "rgb(255, 255, 255)"];
    const rows = [...document.getElementById("screen").children];
    return rows.map((row) => {
      const colours = [];
      for (const span of row.children) {
        const style = getComputedStyle(span);
        const foreground = palette.indexOf(style.color);
        const background = palette.indexOf(style.backgroundColor);
        const blink = span.classList.contains("k") ? 0x80 : 0;
        const cells = span.classList.contains("c2") ? 2 : span.classList.contains("c1") ? 1 : [...span.textContent].length;
        for (let k = 0; k < cells; ++k) colours.push(foreground < 0 || background < 0 ? -1 : blink | background << 4 | foreground);
      }
      return { text: row.textContent, colours };
    });
  });
}

export async function state(tab) {
  return tab.evaluate(() => document.getElementById("screen").dataset.state);
}

export async function statusText(tab) {
  return tab.evaluate(() => document.getElementById("status").textContent);
}

// The file `name` as the page stored it, as bytes; null when none is stored. With `bytes` (a
// Buffer), stores them as that file first, as the page stores one.
export async function storedFile(tab, name, bytes = null) {
  const stored = await tab.evaluate((wanted, given) => new Promise((done, fail) => {
    const request = indexedDB.open("keldo", 1);
    request.onupgradeneeded = () => request.result.createObjectStore("files", { keyPath: "name" });
    request.onerror = () => fail(request.error);
    request.onsuccess = () => {
      const files = request.result.transaction("files", given ? "readwrite" : "readonly").objectStore("files");
      if (given) files.put({ name: wanted, bytes: new Uint8Array(given), stored: Date.now() });
      const get = files.get(wanted);
      get.onsuccess = () => {
        done(get.result ? [...get.result.bytes] : null);
        request.result.close();
      };
      get.onerror = () => fail(get.error);
    };
  }), name, bytes && [...bytes]);
  return stored === null ? null : Buffer.from(stored);
}

// ---- The native program -----------------------------------------------------------------------

// Runs the terminal program in `dir` with `args`, its keys `keys` as redirected input; gives its
// exit status, output and error output. Ends it after 10 s.
export function runNative(dir, args, keys = "") {
  const result = spawnSync(nativeProgram, args, { cwd: dir, input: Buffer.from(keys, "latin1"), timeout: 10000 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

// ---- Expected screens -------------------------------------------------------------------------

// A golden screen of tests/screens/golden: its characters (ASCII, the block glyphs, '?' for the
// rest) and its colour bytes, row by row.
export function readGolden(name) {
  const lines = readFileSync(join(sourceDir, "tests/screens/golden", name), "utf8").split("\n");
  const legend = Object.fromEntries(lines[50].replace(/^colours /, "").split(" ").map((entry) => {
    const [letter, byte] = entry.split("=");
    return [letter, parseInt(byte, 16)];
  }));
  const body = (line) => [...line.slice(3, -1)];
  return {
    rows: lines.slice(0, 25).map((line) => body(line).join("")),
    colours: lines.slice(25, 50).map((line) => body(line).map((letter) => legend[letter])),
  };
}

// Slot `slot`'s row (1-16, A to P) as the selection page shows `alias` in it, without the blanks
// after it.
export function slotRow(slot, alias) {
  return `${String.fromCharCode(64 + slot)}${" ".repeat(12)}${alias}`;
}

// A row of the page as a golden screen writes its characters.
export function goldenCharacters(text) {
  return [...text].map((c) => (c >= " " && c <= "~") || "█▄▀".includes(c) ? c : "?").join("");
}

// The worked ten-word list of tests/support/worked_list.h, as its file.
export const tenWordList = "Amber\r\nCaptain*\r\nSilent.\r\nNight\r\nDoctor*\r\nWolf.\r\nRusty@\r\nIron\r\nVelvet\r\nStorm.\r\n";

// The aliases of the native program's -n for `list` (a file in `dir`) at `at`, in page order.
export function nativeAliases(dir, listName, at, count, extra = []) {
  const result = runNative(dir, ["-n", String(count), "--at", at, "--list", listName, ...extra]);
  if (result.status !== 0) throw new Error(`keldo -n failed: ${result.stderr}`);
  return result.stdout.toString("utf8").split("\n").slice(0, count);
}

// Lets the browser put downloads into `dir`; gives a function that waits for the file `name` to
// be there whole and gives its bytes.
export async function allowDownloads(world, dir) {
  const session = await world.browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir, eventsEnabled: true });
  return async (name, timeout = 10000) => {
    const file = join(dir, name);
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      if (existsSync(file)) return readFileSync(file);
      await new Promise((done) => setTimeout(done, 25));
    }
    throw new Error(`no download ${name} in ${dir} within ${timeout} ms`);
  };
}

// Writes `files` ({name: text or bytes}) into a new folder of the world's scratch folder.
export function folderWith(world, name, files) {
  const dir = join(world.scratch, name);
  mkdirSync(dir, { recursive: true });
  for (const [file, content] of Object.entries(files)) {
    writeFileSync(join(dir, file), typeof content === "string" ? Buffer.from(content, "latin1") : content);
  }
  return dir;
}

export function readNativeFile(dir, name) {
  return readFileSync(join(dir, name));
}

// ---- Pixels -----------------------------------------------------------------------------------

// The pixels of a PNG screenshot as { width, height, at(x, y) -> [r, g, b] }: 8-bit RGB or RGBA,
// not interlaced, which is what Chromium writes.
export function decodePng(png) {
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6)) throw new Error("a PNG of another kind");
      channels = body[9] === 6 ? 4 : 3;
    }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const packed = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = packed[y * (stride + 1)];
    const line = packed.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return { width, height, at: (x, y) => [...pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3)] };
}
