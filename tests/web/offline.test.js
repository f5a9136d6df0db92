// The page while it loads, without its server, installed, and updated: a sign shows and the key
// buttons are disabled until the program is up; once open, its service worker keeps every file,
// so that a reload with the server gone shows the first screen and the stored file still
// downloads; its manifest makes it installable; a new build, served in the old one's place, is
// announced while a run is under way and takes over only once the run has ended.
import assert from "node:assert/strict";
import { cpSync, readdirSync, readFileSync, renameSync, statSync, symlinkSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("offline", { withProgram: true });

const sample = readFileSync(join(web.sourceDir, "data/KELDO.DAT"));

async function controlled(tab) {
  await tab.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

test("until the program is up, a sign shows over the screen and the key buttons are disabled", { timeout: 60000 }, async () => {
  const tab = await world.browser.newPage();
  tab.setDefaultTimeout(10000);
  await tab.setBypassServiceWorker(true);
  let arrive;
  const arrival = new Promise((done) => { arrive = done; });
  await tab.setRequestInterception(true);
  tab.on("request", (request) => {
    if (/\/keldo\.[0-9a-f]+\.wasm$/.test(request.url())) arrival.then(() => request.continue());
    else request.continue();
  });
  await tab.goto(world.url("?at=12:34:56&out=loading.txt"), { waitUntil: "domcontentloaded" });
  const shown = () => tab.evaluate(() => ({
    sign: getComputedStyle(document.getElementById("loading")).display !== "none" &&
      document.getElementById("loading").textContent,
    disabled: [...document.querySelectorAll("#keys button")].map((button) => button.disabled),
  }));
  assert.deepEqual(await shown(), { sign: "Loading KELDO…", disabled: [true, true, true] });
  arrive();
  await web.waitForState(tab, "key-wait");
  assert.deepEqual(await shown(), { sign: false, disabled: [false, false, false] });
});

test("with the server gone, a reload shows the first screen and the stored file downloads", { timeout: 60000 }, async () => {
  const server = await web.serve(web.pageDir, world.scratch);
  try {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.goto(`${server.url}?at=21:00:00&out=kept.txt`);
    await web.waitForState(tab, "key-wait");
    await controlled(tab);
    await web.press(tab, ["a", "q", "c"]);
    await server.close();
    assert.equal(await tab.evaluate((url) => fetch(url, { cache: "no-store" }).then(() => "served", () => "gone"),
      `${server.url}not-a-file-of-the-page`), "gone", "the server is gone");

    await tab.reload();
    await web.waitForState(tab, "key-wait");
    const screen = await web.readScreen(tab);
    assert.match(screen[2].text, /There are 326 words in the KELDO\.DAT file\./);
    assert.match(screen[3].text, /Output is being written to KEPT\.TXT/);

    const dir = web.folderWith(world, "offline", { "KELDO.DAT": sample });
    web.runNative(dir, ["--at", "21:00:00", "kept.txt"], "aqc");
    const downloaded = await web.allowDownloads(world, join(world.scratch, "offline-downloads"));
    await tab.click("#download");
    assert.deepEqual(await downloaded("KEPT.TXT"), web.readNativeFile(dir, "KEPT.TXT"));
  } finally {
    await server.close();
  }
});

test("the page is installable: its manifest names it, its start and its icons, which are served", { timeout: 60000 }, async () => {
  const server = await web.serve(web.pageDir, world.scratch);
  try {
    const tab = await world.browser.newPage();
    await tab.goto(`${server.url}?at=12:34:56`);
    await web.waitForState(tab, "key-wait");
    await controlled(tab);
    const session = await tab.createCDPSession();
    const { errors, data } = await session.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, "KELDO");
    assert.equal(manifest.display, "standalone");
    const sizes = manifest.icons.map((icon) => icon.sizes);
    assert.deepEqual(sizes, ["any", "192x192", "512x512"]);
    for (const icon of manifest.icons) {
      const status = await tab.evaluate((src) => fetch(src).then((response) => response.status), icon.src);
      assert.equal(status, 200, icon.src);
    }
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await server.close();
  }
});

// The files of `dir`, as paths inside it.
function filesIn(dir, prefix = "") {
  return readdirSync(dir).flatMap((entry) => statSync(join(dir, entry)).isDirectory()
    ? filesIn(join(dir, entry), `${prefix}${entry}/`) : [`${prefix}${entry}`]);
}

// A second build of the page: the one under test with its index.html's title changed, made by the
// build's own last step from the files it staged.
function buildB() {
  const staged = join(world.scratch, "staged-b");
  cpSync(join(web.pageDir, "../page-staged"), staged, { recursive: true });
  const index = join(staged, "index.html");
  writeFileSync(index, readFileSync(index, "utf8").replace("<title>KELDO</title>", "<title>KELDO B</title>"));
  const b = join(world.scratch, "page-b");
  const made = spawnSync(process.execPath, [join(web.sourceDir, "web/page-folder.cjs"), staged, b, ...filesIn(staged)],
    { env: { ...process.env, NODE_PATH: "/usr/share/nodejs" }, timeout: 30000, encoding: "utf8" });
  assert.equal(made.status, 0, made.stderr);
  return b;
}

test("a new version is announced while a run is under way, and takes over once it has ended", { timeout: 90000 }, async () => {
  const a = join(world.scratch, "page-a");
  cpSync(web.pageDir, a, { recursive: true });
  const b = buildB();
  const served = join(world.scratch, "served");
  const serveFolder = (folder) => {
    symlinkSync(folder, `${served}.next`);
    renameSync(`${served}.next`, served);
  };
  serveFolder(a);
  const server = await web.serve(served, world.scratch);
  try {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.goto(`${server.url}?at=12:34:56&out=update.txt`);
    await web.waitForState(tab, "key-wait");
    await controlled(tab);
    await web.press(tab, ["a"]);

    serveFolder(b);
    await tab.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
    const notice = () => tab.$eval("#update-notice", (element) => (element.hidden ? "" : element.textContent));
    await tab.waitForFunction(() => !document.getElementById("update-notice").hidden);
    assert.equal(await notice(), "A new version of KELDO has arrived: it takes over when this run ends.");
    // The run goes on with the version it began with.
    await web.press(tab, ["q", "b"]);
    const before = await tab.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return { waiting: registration.waiting !== null, title: document.title };
    });
    assert.deepEqual(before, { waiting: true, title: "KELDO" });

    await web.press(tab, ["Escape"]);
    await web.waitForState(tab, "ended");
    await tab.waitForFunction(() => document.getElementById("update-notice").textContent.includes("updated"));
    assert.equal(await notice(), "KELDO has been updated: the next run is the new version's.");
    assert.equal(await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration()).waiting), null);

    // The next run is the new version's, and finds the file the old one stored.
    await tab.click("#again");
    await tab.waitForFunction(() => document.title === "KELDO B");
    await web.waitForState(tab, "key-wait");
    assert.equal(await notice(), "");
    assert.ok((await web.storedFile(tab, "UPDATE.TXT")).length > 0);
  } finally {
    await server.close();
  }
});
