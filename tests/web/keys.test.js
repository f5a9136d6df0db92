// The keys on the page, as a user presses them: each key of the table does what it does on the
// terminal (letters in both cases send their slot, Z sends all, Esc leaves, every other key gives
// a new page), the page shows it, and the file downloaded at the end holds byte for byte what the
// terminal program writes for the same commands. The browser keeps its own keys (Tab, its
// shortcuts, F5, F11, F12), and the mouse and the focused slots give keys too.
import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("keys", { withProgram: true });

const markColour = 0x4f;
const aliasColour = 0x1f;

// What each key does, in the order pressed; `native` is a byte the terminal program takes from a
// redirected input for the same command. A key given as `event` is a key event of AltGr: `cdp` as
// Windows reports it (Ctrl and Alt held), or `dom` as the browser says it (getModifierState).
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
  { key: "F1", does: "new page", native: "q" },
  { key: "Shift+F1", does: "new page", native: "q" },
  { key: "F10", does: "new page", native: "q" },
  { key: "Home", does: "new page", native: "q" },
  { key: "PageDown", does: "new page", native: "q" },
  { key: "Insert", does: "new page", native: "q" },
  { key: "Delete", does: "new page", native: "q" },
  { key: "Enter", does: "new page", native: "\r" },
  { key: "Backspace", does: "new page", native: "\b" },
  { key: " ", does: "new page", native: " " },
  { key: "[", does: "new page", native: "[" },
  { key: "AltGr+q (Windows)", event: { cdp: { key: "@", code: "KeyQ", modifiers: 3 } }, does: "new page", native: "@" },
  { key: "c", does: { send: 3 }, native: "c" },
  { key: "AltGr+7", event: { dom: { key: "{", code: "Digit7", modifierAltGraph: true } }, does: "new page", native: "{" },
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
  for (const { key, event, does } of table) {
    if (event) {
      await web.giveKey(tab, () => altGraphKey(tab, event));
    } else {
      await web.press(tab, [key]);
    }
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

// Gives the key event of AltGr `event` (a row of the table) to the focused element.
async function altGraphKey(tab, { cdp, dom }) {
  if (cdp) {
    const session = await tab.createCDPSession();
    await session.send("Input.dispatchKeyEvent", { type: "keyDown", ...cdp, text: cdp.key });
    await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...cdp });
    await session.detach();
  } else {
    await tab.evaluate((init) => {
      const target = document.activeElement ?? document.body;
      target.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true }));
    }, dom);
  }
}

// Presses `key` ("Control+r"), modifiers first, and says whether the page kept the browser from
// doing what the key does (its default action prevented).
async function pressChord(tab, key) {
  await tab.evaluate(() => {
    if (!window.prevented) window.addEventListener("keydown", (event) => window.prevented.push(event.defaultPrevented));
    window.prevented = [];
  });
  const [name, ...modifiers] = key.split("+").reverse();
  for (const modifier of modifiers) await tab.keyboard.down(modifier);
  await tab.keyboard.press(name);
  for (const modifier of modifiers.reverse()) await tab.keyboard.up(modifier);
  return tab.evaluate(() => window.prevented.some((prevented) => prevented));
}

// The browser's keys: each one, pressed on the screen, goes to the browser, and the next key the
// run takes is the one pressed after it.
const browsersKeys = ["Tab", "Shift+Tab", "Control+r", "F5", "Shift+F5", "Control+f", "Control+l", "Control+p",
  "Control+=", "Control+-", "Control+0", "Alt+ArrowLeft", "Alt+ArrowRight", "F11", "F12", "Control+Shift+i",
  "Control+ArrowLeft", "Control+c", "Control+Alt+a", "Alt+a", "Alt+Shift+F1", "Meta+a", "Meta+r"];

test("the browser keeps Tab, its shortcuts with Ctrl, Alt or Meta, F5, F11 and F12: none reaches the program", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56&out=browser.txt");
  const first = await web.readScreen(tab);
  for (const key of browsersKeys) {
    await tab.focus("#screen");
    const before = await web.waits(tab);
    assert.equal(await pressChord(tab, key), false, `${key} is left to the browser`);
    await web.press(tab, ["b"]);
    assert.equal(await web.waits(tab), before + 1, `${key} gave the program no key`);
  }
  // Ctrl with Alt on a key that bears the letter it gives is no AltGr character, as Windows has it.
  const before = await web.waits(tab);
  await altGraphKey(tab, { cdp: { key: "a", code: "KeyA", modifiers: 3 } });
  await web.press(tab, ["d"]);
  assert.equal(await web.waits(tab), before + 1, "Ctrl+Alt+a gave the program no key");
  // The same page, never reloaded nor renewed: only its slots B and D sent.
  const screen = await web.readScreen(tab);
  assert.deepEqual(screen.map((row) => row.text), first.map((row) => row.text));
  assert.deepEqual(screen.slice(5, 21).map((row) => row.colours[0]),
    Array.from({ length: 16 }, (_, k) => (k === 1 || k === 3 ? markColour : aliasColour)));
});

// The element that has the focus, by its id or, for a slot's button, its letter.
function focused(tab) {
  return tab.evaluate(() => {
    const element = document.activeElement;
    return element.dataset.slot ? String.fromCharCode(64 + Number(element.dataset.slot)) : element.id || element.tagName;
  });
}

// How the focused element shows its focus: its outline or shadows, or those of the screen's ring.
function focusRing(tab) {
  return tab.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const ring = getComputedStyle(element, "::after");
    const shown = (s) => (s.outlineStyle !== "none" && parseFloat(s.outlineWidth) > 0) || s.boxShadow !== "none";
    return shown(style) || (element.id === "screen" && ring.content !== "none" && shown(ring));
  });
}

test("Tab and Shift+Tab move the focus, which shows, through the slots to the buttons; Enter or Space on a slot sends it", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56&out=focus.txt");
  await tab.setViewport({ width: 1280, height: 800 });
  await tab.evaluate(() => document.activeElement.blur());
  const waits = await web.waits(tab);
  const order = [];
  for (let k = 0; k < 30 && order.at(-1) !== "list-file"; ++k) {
    await pressChord(tab, "Tab");
    order.push(await focused(tab));
    assert.ok(await focusRing(tab), `the focus on ${order.at(-1)} shows`);
  }
  assert.deepEqual(order, ["screen", ..."ABCDEFGHIJKLMNOP", "key-z", "key-page", "key-esc", "list-file"]);
  assert.equal(await web.waits(tab), waits, "Tab gave the program no key");
  await pressChord(tab, "Shift+Tab");
  assert.equal(await focused(tab), "key-esc");
  for (let k = 0; k < 16; ++k) await pressChord(tab, "Shift+Tab");
  assert.equal(await focused(tab), "C");
  // Enter and Space on a slot's button send its slot (once: a repeated send does nothing).
  await web.press(tab, ["Enter"]);
  await pressChord(tab, "Shift+Tab");
  await web.press(tab, [" "]);
  await web.press(tab, ["Enter"]);
  assert.equal(await focused(tab), "B");
  // Other keys on a focused slot are the program's still.
  await web.press(tab, ["p"]);
  const screen = await web.readScreen(tab);
  assert.deepEqual(screen.slice(5, 21).map((row) => row.colours[0]),
    Array.from({ length: 16 }, (_, k) => (k === 1 || k === 2 || k === 15 ? markColour : aliasColour)));
  assert.equal(await web.waits(tab), waits + 4);
  // Esc on a slot leaves, and the focus goes to the download the page offers.
  await web.press(tab, ["Escape"]);
  await web.waitForState(tab, "ended");
  assert.equal(await focused(tab), "download");
  assert.ok(await tab.$$eval("#slots button", (buttons) => buttons.every((button) => button.hidden)), "no slot is left");
});

test("a mouse click on a slot's row sends it, to the row's last pixel; a click elsewhere or a drag that selects sends nothing", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56&out=mouse.txt");
  await tab.setViewport({ width: 1024, height: 640 });
  const box = (row) => tab.$eval(`#screen > div:nth-child(${row})`, (element) => element.getBoundingClientRect().toJSON());
  const click = async (row, at) => {
    const { x, y, width, height } = await box(row);
    await tab.mouse.click(x + width * 0.3, at === "bottom" ? y + height - 0.5 : at === "top" ? y + 0.5 : y + height / 2);
  };
  await web.giveKey(tab, () => click(8, "middle"));
  await web.giveKey(tab, () => click(9, "bottom"));
  await web.giveKey(tab, () => click(10, "top"));
  await web.giveKey(tab, () => click(21, "bottom"));
  // The title, the bars and the line of keys take no click; a drag over an alias selects it, to
  // copy it, and sends nothing.
  const waits = await web.waits(tab);
  for (const row of [2, 5, 22, 24]) await click(row, "middle");
  const row = await box(12);
  const cell = row.width / 80;
  await tab.mouse.move(row.x + cell * 13.2, row.y + row.height / 2);
  await tab.mouse.down();
  await tab.mouse.move(row.x + cell * 18, row.y + row.height / 2, { steps: 5 });
  await tab.mouse.up();
  const selected = await tab.evaluate(() => getSelection().toString());
  assert.ok(selected.length >= 4, `a drag selects: ${JSON.stringify(selected)}`);
  await tab.evaluate(() => getSelection().removeAllRanges());
  await web.press(tab, ["a"]);
  assert.equal(await web.waits(tab), waits + 1, "only the a reached the run");
  const screen = await web.readScreen(tab);
  assert.deepEqual(screen.slice(5, 21).map((r) => r.colours[0]),
    Array.from({ length: 16 }, (_, k) => ([0, 2, 3, 4, 15].includes(k) ? markColour : aliasColour)));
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
