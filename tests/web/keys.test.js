// The keys on the page, as a user presses them: each key of the table does what it does on the
// terminal (letters in both cases send their slot, Z sends all, Esc leaves, every other key gives
// a new page), the page shows it, and the file downloaded at the end holds byte for byte what the
// terminal program writes for the same commands.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("keys", { withProgram: true });

const markColour = 0x4f;
const aliasColour = 0x1f;

// What each key does, in the order pressed; `native` is a byte the terminal program takes from a
// redirected input for the same command.
const table = [
  { key: "a", does: { send: 1 }, native: "a" },
  { key: "C", does: { send: 3 }, native: "C" },
  { key: "A", does: { send: 1 }, native: "A" },
  { key: "p", does: { send: 16 }, native: "p" },
  { key: "q", does: "new page", native: "q" },
  { key: "Shift+Y", does: "new page", native: "Y" },
  { key: "5", does: "new page", native: "5" },
  { key: "b", does: { send: 2 }, native: "b" },
  { key: "ArrowUp", does: "new page", native: "q" },
  { key: "ArrowLeft", does: "new page", native: "q" },
  { key: "Control+ArrowLeft", does: "new page", native: "q" },
  { key: "F1", does: "new page", native: "q" },
  { key: "Shift+F1", does: "new page", native: "q" },
  { key: "F5", does: "new page", native: "q" },
  { key: "F12", does: "new page", native: "q" },
  { key: "Home", does: "new page", native: "q" },
  { key: "PageDown", does: "new page", native: "q" },
  { key: "Insert", does: "new page", native: "q" },
  { key: "Delete", does: "new page", native: "q" },
  { key: "Enter", does: "new page", native: "\r" },
  { key: "Tab", does: "new page", native: "\t" },
  { key: "Backspace", does: "new page", native: "\b" },
  { key: " ", does: "new page", native: " " },
  { key: "[", does: "new page", native: "[" },
  { key: "Control+c", does: "new page", native: "\x03" },
  { key: "Alt+a", does: "new page", native: "q" },
  { key: "z", does: "send all", native: "z" },
  { key: "d", does: "nothing", native: "d" },
  { key: "Z", does: "nothing", native: "Z" },
  { key: "y", does: "new page", native: "y" },
  { key: "Shift+Z", does: "send all", native: "Z" },
  { key: "Escape", does: "leave", native: "\x1b" },
];

test("every key does on the page what it does on the terminal, and the download is the terminal's file", { timeout: 120000 }, async () => {
  const dir = web.folderWith(world, "native", { "KELDO.DAT": web.tenWordList });
  const pages = web.nativeAliases(dir, "KELDO.DAT", "12:34:56", 16 * 30);
  const tab = await web.openPage(world, "?at=12:34:56", { list: { name: "KELDO.DAT", text: web.tenWordList } });
  const downloads = join(world.scratch, "downloads");
  const downloaded = await web.allowDownloads(world, downloads);

  let page = 0;
  const marked = new Set();
  for (const { key, does } of table) {
    await web.press(tab, [key]);
    if (does === "leave") break;
    if (does === "new page") {
      ++page;
      marked.clear();
    } else if (does === "send all") {
      for (let slot = 1; slot <= 16; ++slot) marked.add(slot);
    } else if (does.send) {
      marked.add(does.send);
    }
    const screen = await web.readScreen(tab);
    for (let slot = 1; slot <= 16; ++slot) {
      const row = screen[slot + 4];
      const label = `after ${JSON.stringify(key)}, slot ${slot}`;
      assert.equal(row.text.trimEnd(), web.slotRow(slot, pages[page * 16 + slot - 1]), label);
      const mark = marked.has(slot) ? markColour : aliasColour;
      assert.deepEqual(row.colours.slice(0, 2), [mark, mark], label);
      assert.ok(row.colours.slice(2).every((colour) => colour === aliasColour), label);
    }
  }
  await web.waitForState(tab, "ended");
  const left = await web.readScreen(tab);
  assert.ok(left.every((row) => row.text.trim() === "" && row.colours.every((colour) => colour === 0x0f)),
    "Esc leaves the screen blank in bright white on black");
  assert.match(await web.statusText(tab), /aliases written to NAMES\.TXT; \?at=12:34:56 shows these pages again/);

  // The download offered after Esc, against the terminal program's file for the same commands.
  assert.equal(await tab.evaluate(() => document.activeElement.id), "download");
  await tab.keyboard.press("Enter");
  const file = await downloaded("NAMES.TXT");
  const native = web.runNative(dir, ["--at", "12:34:56"], table.map((row) => row.native).join(""));
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual(file, web.readNativeFile(dir, "NAMES.TXT"));
  assert.deepEqual(await web.storedFile(tab, "NAMES.TXT"), file);
});

test("Ctrl+C copies what is selected instead of giving a key, and a word's bell flashes the screen", { timeout: 60000 }, async () => {
  // How the screen looks each time the page turns its flash on.
  const tab = await world.browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    window.flashes = [];
    new MutationObserver((changes) => {
      for (const { target } of changes) {
        if (target.id === "screen" && target.classList.contains("bell")) window.flashes.push(getComputedStyle(target).filter);
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["class"] });
  });
  await web.openPage(world, "?at=12:34:56&out=rung.txt", { list: { name: "bells.txt", text: "Ding\x07*\r\nDong.\r\n" }, page: tab });
  const screen = await web.readScreen(tab);
  assert.equal(screen[5].text.trimEnd(), web.slotRow(1, "Ding Dong"));
  // Sixteen aliases, each with the bell in its lead word: sixteen bells, each a flash that shows
  // and ends.
  assert.equal(await tab.$eval("#screen", (element) => element.dataset.bells), "16");
  const flashes = await tab.evaluate(() => window.flashes);
  assert.ok(flashes.length > 0 && flashes.every((filter) => filter !== "none"), `the flashes: ${flashes}`);
  await tab.waitForFunction(() => !document.getElementById("screen").classList.contains("bell"), { timeout: 2000 });

  const waits = await web.waits(tab);
  await tab.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.getElementById("screen").children[5]);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
  });
  await tab.keyboard.down("Control");
  await tab.keyboard.press("c");
  await tab.keyboard.up("Control");
  await tab.evaluate(() => getSelection().removeAllRanges());
  await web.press(tab, ["a"]);
  assert.equal(await web.waits(tab), waits + 1, "only the a reached the run");
  assert.equal((await web.readScreen(tab))[5].colours[0], markColour, "the same page, its slot A sent");
});

test("keys typed while the program loads wait for it, as in a keyboard's type-ahead buffer", { timeout: 60000 }, async () => {
  const tab = await world.browser.newPage();
  // The program arrives only once the keys are typed: from the network, not the page's offline copy.
  await tab.setBypassServiceWorker(true);
  let arrive;
  const arrival = new Promise((done) => { arrive = done; });
  await tab.setRequestInterception(true);
  tab.on("request", (request) => {
    if (/\/keldo\.[0-9a-f]+\.wasm$/.test(request.url())) {
      arrival.then(() => request.continue());
    } else {
      request.continue();
    }
  });
  await tab.goto(world.url("?at=12:34:56&out=ahead.txt"), { waitUntil: "domcontentloaded" });
  assert.equal(await web.state(tab), "loading");
  await tab.keyboard.press("c");
  await tab.keyboard.press("e");
  arrive();
  await web.waitForState(tab, "key-wait");
  const screen = await web.readScreen(tab);
  assert.deepEqual(screen.slice(5, 21).map((row) => row.colours[0]),
    Array.from({ length: 16 }, (_, k) => (k === 2 || k === 4 ? markColour : aliasColour)));
});
