// The page on a phone, by touch alone: a tap on a slot's row sends that slot, the buttons give Z, a
// new page and Esc, and the file holds what the terminal program writes for the same keys.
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
