// The page on a phone, by touch alone: a tap on a slot's row sends that slot, the buttons give Z, a
// new page and Esc, and the file holds what the terminal program writes for the same keys. Where
// the window is too narrow for the screen's text to be 16 px, the slots are large rows to tap.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("touch", { withProgram: true });

test("taps on the rows and the buttons give the keys, on a phone's screen", { timeout: 60000 }, async () => {
  const { KnownDevices } = await import("puppeteer-core");
  const tab = await world.browser.newPage();
  await tab.emulate(KnownDevices["iPhone 13"]);
  await tab.goto(world.url("?at=07:07:07"));
  await web.waitForState(tab, "key-wait");
  const row = (slot) => `#screen > div:nth-child(${slot + 5})`;

  await web.giveKey(tab, () => tab.tap(row(3)));
  await web.giveKey(tab, () => tab.tap(row(16)));
  let screen = await web.readScreen(tab);
  assert.deepEqual(screen.slice(5, 21).map((r) => r.colours[0]),
    Array.from({ length: 16 }, (_, k) => (k === 2 || k === 15 ? 0x4f : 0x1f)));
  // The title rows and the bar give no key.
  await tab.tap("#screen > div:nth-child(2)");
  await tab.tap("#screen > div:nth-child(22)");
  await web.giveKey(tab, () => tab.tap("#key-page"));
  await web.giveKey(tab, () => tab.tap(row(1)));
  await web.giveKey(tab, () => tab.tap("#key-z"));
  screen = await web.readScreen(tab);
  assert.ok(screen.slice(5, 21).every((r) => r.colours[0] === 0x4f), "Z marks every slot");
  await tab.tap("#key-esc");
  await web.waitForState(tab, "ended");

  // The screen fits the phone's width, and the buttons are there to be tapped.
  const fit = await tab.evaluate(() => ({
    screen: document.getElementById("screen").getBoundingClientRect().width,
    window: innerWidth,
  }));
  assert.ok(fit.screen <= fit.window && fit.screen > fit.window * 0.9, JSON.stringify(fit));

  const dir = web.folderWith(world, "native", { "KELDO.DAT": readFileSync(join(web.sourceDir, "data/KELDO.DAT")) });
  web.runNative(dir, ["--at", "07:07:07"], "cp\raz\x1b");
  assert.deepEqual(await web.storedFile(tab, "NAMES.TXT"), web.readNativeFile(dir, "NAMES.TXT"));
});

// The sizes of what a phone's user taps and reads, in CSS pixels.
function phoneView(tab) {
  return tab.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    const slots = [...document.querySelectorAll("#slots button")];
    const rows = [...document.getElementById("screen").children];
    return {
      slots: slots.map((slot) => ({ ...box(slot), font: parseFloat(getComputedStyle(slot).fontSize), hidden: slot.hidden })),
      buttons: [...document.querySelectorAll("#bar button:not([hidden]), #bar .button, #bar select")].map(box),
      keys: box(document.getElementById("keys")),
      title: box(document.getElementById("title")),
      screen: box(document.getElementById("screen")),
      rows: rows.map((row) => ({ text: row.textContent, hidden: row.getAttribute("aria-hidden") })),
      window: { width: innerWidth, height: innerHeight },
      screenTabs: document.getElementById("screen").tabIndex,
    };
  });
}

for (const [width, height] of [[390, 844], [320, 640]]) {
  test(`on a ${width} x ${height} touch screen the slots are large rows, each tapped to its edges, over the 80 x 25 screen`, { timeout: 60000 }, async () => {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await tab.goto(world.url("?at=07:07:07&out=phone.txt"));
    await web.waitForState(tab, "key-wait");
    const view = await phoneView(tab);
    const label = JSON.stringify({ slot: view.slots[0], keys: view.keys, screen: view.screen });
    // Sixteen rows of at least 44 px and text of at least 16, one under the other, as wide as the
    // window, under the title; the buttons at least 44 px.
    view.slots.forEach((slot, k) => {
      assert.ok(!slot.hidden && slot.height >= 44 && slot.font >= 16 && slot.width >= width - 1, `slot ${k + 1}: ${label}`);
      if (k > 0) assert.ok(Math.abs(slot.top - view.slots[k - 1].bottom) < 0.5, `slot ${k + 1} under the one before`);
    });
    assert.ok(view.title.bottom <= view.slots[0].top + 0.5 && view.title.height <= 130, label);
    assert.ok(view.buttons.length >= 6 && view.buttons.every((button) => button.height >= 44), JSON.stringify(view.buttons));
    // The 80 x 25 screen is there, under the rows, as wide as the window; its slots' rows are left
    // to the large rows by screen readers, and by Tab.
    assert.ok(view.screen.top >= view.slots[15].bottom - 0.5 && view.screen.width > width * 0.9, label);
    assert.equal(view.rows.length, 25);
    assert.match(view.rows[2].text, /There are 326 words in the KELDO\.DAT file\./);
    view.rows.forEach((row, k) => assert.equal(row.hidden === "true", k >= 5 && k <= 20, `row ${k + 1}`));
    assert.equal(view.screenTabs, -1);

    // A tap on a row's top or bottom pixel sends its slot, and a tap on the title sends none. (A
    // tap is given at whole CSS pixels, and the page scrolled by whole pixels: the first and last
    // pixels whole inside the row.)
    const tapSlot = async (slot, edge) => {
      const box = await tab.$eval(`#slots button:nth-child(${slot})`, (button) => {
        scrollTo(0, Math.round(scrollY + button.getBoundingClientRect().top - innerHeight / 2));
        return button.getBoundingClientRect().toJSON();
      });
      const y = edge === "top" ? Math.ceil(box.top) : Math.floor(box.bottom) - 1;
      await tab.touchscreen.tap(Math.round(box.x + box.width * (edge === "top" ? 0.9 : 0.1)), y);
    };
    await web.giveKey(tab, () => tapSlot(4, "bottom"));
    await web.giveKey(tab, () => tapSlot(5, "top"));
    await web.giveKey(tab, () => tapSlot(16, "bottom"));
    const waits = await web.waits(tab);
    await tab.$eval("#title", (title) => title.scrollIntoView());
    await tab.tap("#title");
    // The buttons stay at the window's foot, and the page where it was scrolled.
    await web.giveKey(tab, () => tab.tap("#key-z"));
    assert.equal(await tab.evaluate(() => scrollY), 0, "the page stays where it was");
    assert.equal(await web.waits(tab), waits + 1, "the title gave no key");
    const screen = await web.readScreen(tab);
    assert.ok(screen.slice(5, 21).every((r) => r.colours[0] === 0x4f), "Z marks every slot");
    await tab.tap("#key-esc");
    await web.waitForState(tab, "ended");
    const dir = web.folderWith(world, `native-${width}`, { "KELDO.DAT": readFileSync(join(web.sourceDir, "data/KELDO.DAT")) });
    web.runNative(dir, ["--at", "07:07:07", "phone.txt"], "depz\x1b");
    assert.deepEqual(await web.storedFile(tab, "PHONE.TXT"), web.readNativeFile(dir, "PHONE.TXT"));
  });
}

test("at 200 % zoom the slots are large rows too, and the focus Tab moves is never under the keys' bar", { timeout: 60000 }, async () => {
  // A window of 1280 x 800 at 200 %: 640 x 400 CSS pixels, two device pixels each.
  const tab = await world.browser.newPage();
  tab.setDefaultTimeout(10000);
  await tab.setViewport({ width: 640, height: 400, deviceScaleFactor: 2 });
  await tab.goto(world.url("?at=07:07:07&out=zoom.txt"));
  await web.waitForState(tab, "key-wait");
  await tab.evaluate(() => document.activeElement.blur());
  for (let slot = 1; slot <= 16; ++slot) {
    await tab.keyboard.press("Tab");
    const seen = await tab.evaluate(() => {
      const focused = document.activeElement.getBoundingClientRect();
      const keys = document.getElementById("keys").getBoundingClientRect();
      return { slot: document.activeElement.dataset.slot, top: focused.top, bottom: focused.bottom, height: focused.height, keys: keys.top };
    });
    assert.equal(seen.slot, String(slot));
    assert.ok(seen.height >= 44 && seen.top >= 0 && seen.bottom <= seen.keys + 0.5, JSON.stringify(seen));
  }
  await web.press(tab, ["Enter"]);
  assert.equal((await web.readScreen(tab))[20].colours[0], 0x4f, "Enter sent the focused slot P");
});

// Whether each of `selectors` in `panel` is whole on the page and the first thing under its
// middle once scrolled to, not left inside a box of its own to be scrolled, nor under the keys.
function reachable(tab, panel, selectors) {
  return tab.evaluate((panel, selectors) => {
    const box = document.querySelector(panel);
    const found = { panel: { scroll: box.scrollHeight, client: box.clientHeight } };
    for (const selector of selectors) {
      const element = box.querySelector(selector);
      element.scrollIntoView({ block: "center" });
      // A link that wraps is its first line's box.
      const at = element.getClientRects()[0];
      const hit = document.elementFromPoint(at.x + at.width / 2, at.y + at.height / 2);
      found[selector] = hit !== null && (hit === element || element.contains(hit));
    }
    return found;
  }, panel, selectors);
}

for (const [width, height] of [[390, 844], [320, 640]]) {
  test(`on a ${width} x ${height} touch screen a notice and the end of a run show every control whole, to be tapped`, { timeout: 60000 }, async () => {
    const holder = await web.openPage(world, "?at=07:07:07&out=held.txt");
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await tab.goto(world.url("?at=07:07:07&out=held.txt"));
    await web.waitForState(tab, "waiting");
    // The notice is drawn again once the other tab says when its run began.
    await tab.waitForFunction(() => /its run began/.test(document.getElementById("notice").textContent));
    const notice = await reachable(tab, "#notice", ["#take-over", "#other-name-input", "#other-name"]);
    assert.ok(notice.panel.scroll <= notice.panel.client + 1, JSON.stringify(notice));
    assert.deepEqual(Object.values(notice).slice(1), [true, true, true], JSON.stringify(notice));
    await tab.tap("#other-name");
    await web.waitForState(tab, "key-wait");
    await web.giveKey(tab, () => tab.keyboard.press("b"));
    await tab.tap("#key-esc");
    await web.waitForState(tab, "ended");
    await tab.waitForSelector("#end-aliases li");
    const end = await reachable(tab, "#end", ["#copy-all", "#end-link", "#end-aliases li button"]);
    assert.ok(end.panel.scroll <= end.panel.client + 1, JSON.stringify(end));
    assert.deepEqual(Object.values(end).slice(1), [true, true, true], JSON.stringify(end));
    await holder.close();
  });
}
