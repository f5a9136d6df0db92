// The page's files, as a user meets them: a UTF-8 list read as the terminal program reads it, a
// run error reported as the terminal reports it, and the output file kept in the browser across a
// reload, a tab closed in the middle of a run and two tabs open at once.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("files", { withProgram: true });

const sample = readFileSync(join(web.sourceDir, "data/KELDO.DAT"));

test("a UTF-8 list shows as the terminal program shows it, and its file is the program's byte for byte", { timeout: 60000 }, async () => {
  const words = ["café*", "naïve", "日本.", "Zoë", "e\u0301tude", "Ünïcode*", "mañana.", "Ωmega", "smörgåsbord", "🙂."];
  const list = Buffer.from(`${words.join("\r\n")}\r\n`, "utf8");
  const dir = web.folderWith(world, "utf8", { "words.txt": list });
  const aliases = web.nativeAliases(dir, "words.txt", "08:15:00", 16);
  const tab = await web.openPage(world, "?at=08:15:00", { list: { name: "words.txt", bytes: list } });
  const screen = await web.readScreen(tab);
  assert.match(screen[2].text, /There are 10 words in the words\.txt file\./);
  for (let slot = 1; slot <= 16; ++slot) {
    assert.equal(screen[slot + 4].text.trimEnd(), web.slotRow(slot, aliases[slot - 1]));
    assert.equal(screen[slot + 4].colours.length, 80, `slot ${slot} takes 80 cells`);
  }
  // A wide character takes two cells, whatever font the browser finds for it.
  const wide = await tab.evaluate(() => {
    const cell = document.querySelector("#screen .c2");
    const screen = document.getElementById("screen");
    return cell ? cell.getBoundingClientRect().width / (screen.getBoundingClientRect().width / 80) : 0;
  });
  if (aliases.some((alias) => /日本|🙂/u.test(alias))) assert.ok(Math.abs(wide - 2) < 0.05, `a wide cell is ${wide} cells`);

  await web.press(tab, ["z", "Escape"]);
  await web.waitForState(tab, "ended");
  const native = web.runNative(dir, ["--at", "08:15:00", "--list", "words.txt"], "z\x1b");
  assert.equal(native.status, 0, native.stderr);
  assert.deepEqual(await web.storedFile(tab, "NAMES.TXT"), web.readNativeFile(dir, "NAMES.TXT"));
});

test("the Encoding menu reads a list as --encoding does, and the address keeps the choice", { timeout: 60000 }, async () => {
  // ISO 8859-1: é is E9h, which is no UTF-8, and code page 437 would show it as Θ.
  const list = Buffer.from("Caf\xe9*\r\nNo\xebl.\r\nS\xf8ren\r\nJos\xe9\r\n", "latin1");
  const dir = web.folderWith(world, "latin1", { "latin1.txt": list });
  const aliases = web.nativeAliases(dir, "latin1.txt", "18:00:00", 16, ["--encoding=latin1"]);
  const tab = await web.openPage(world, "?at=18:00:00&out=latin.txt", { list: { name: "latin1.txt", bytes: list } });
  await tab.select("#encoding", "latin1");
  await web.waitForState(tab, "key-wait");
  assert.equal(new URL(tab.url()).searchParams.get("encoding"), "latin1");
  const screen = await web.readScreen(tab);
  for (let slot = 1; slot <= 16; ++slot) {
    assert.equal(screen[slot + 4].text.trimEnd(), web.slotRow(slot, aliases[slot - 1]));
  }
  await web.press(tab, ["z", "Escape"]);
  await web.waitForState(tab, "ended");
  web.runNative(dir, ["--at", "18:00:00", "--encoding=latin1", "--list", "latin1.txt", "latin.txt"], "z\x1b");
  assert.deepEqual(await web.storedFile(tab, "LATIN.TXT"), web.readNativeFile(dir, "LATIN.TXT"));
});

test("a run error is reported over the screen with the terminal's report and exit prompt, and the page offers to run again", { timeout: 60000 }, async () => {
  const cases = [
    { query: "?out=kybd:", list: null, args: ["kybd:"] },
    { query: "", list: { name: "solo.txt", text: "Solo\r\n" }, args: ["--list", "solo.txt"] },
  ];
  for (const [index, { query, list, args }] of cases.entries()) {
    const dir = web.folderWith(world, `error-${index}`, { "KELDO.DAT": sample, ...(list ? { [list.name]: list.text } : {}) });
    const native = web.runNative(dir, args);
    const report = native.stdout.toString("latin1").split("\r\n");
    assert.equal(report.length, 3, `the native report for ${args}`);
    const tab = await world.browser.newPage();
    await tab.goto(world.url(query));
    if (list) await web.chooseList(world, tab, list);
    await web.waitForState(tab, "prompt");
    const screen = await web.readScreen(tab);
    const label = `${query} ${list?.name ?? ""}`;
    assert.equal(screen[1].text.trimEnd(), report[1], label);
    assert.equal(screen[3].text.trimEnd(), "Hit any key to return to system", label);
    assert.ok((await web.statusText(tab)).includes(native.stderr.split("\n")[0]), label);
    await new Promise((done) => setTimeout(done, 300));
    await tab.keyboard.press("x");
    await web.waitForState(tab, "ended");
    assert.equal(await tab.$eval("#again", (button) => button.hidden), false, label);
    await tab.click("#again");
    await web.waitForState(tab, "prompt");
    await tab.close();
  }
});

test("storage that runs out in the middle of a run is the disk full of the terminal: reported once, over the page", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56&out=full.txt");
  await web.press(tab, ["q"]);
  // The browser's storage for the page is full from now on: every write of it refused, as a
  // browser refuses one over its quota.
  await tab.evaluate(() => {
    IDBObjectStore.prototype.put = () => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  });
  await tab.keyboard.press("c");
  await web.waitForState(tab, "prompt");
  const screen = await web.readScreen(tab);
  // After slot C's mark the cursor stood in column 3 of row 8: the report starts on row 9.
  assert.equal(screen[8].text.trimEnd(), "Disk full in module KELDO    at address 0007:0002");
  assert.equal(screen[10].text.trimEnd(), "Hit any key to return to system");
  assert.equal(screen[7].colours[0], 0x4f, "slot C was sent before the file was stored");
  const lines = (await web.statusText(tab)).split("\n").filter((line) => line.startsWith("keldo:"));
  assert.deepEqual(lines, ["keldo: FULL.TXT: the browser did not store it (its storage for this page is full or " +
    "turned off); what was sent since it was last stored is lost"]);
});

test("a command line the program refuses is refused with its own words", { timeout: 60000 }, async () => {
  const cp437List = "Caf\x82*\r\nTea.\r\nMilk\r\n";
  const dir = web.folderWith(world, "refused", { "KELDO.DAT": sample, "cp437.txt": cp437List });
  const cases = [
    { query: "?at=25:00", list: null, args: ["--at=25:00"], state: "refused" },
    { query: "?colour=red", list: null, args: ["--colour=red"], state: "refused" },
    { query: "?encoding=utf-8", list: { name: "cp437.txt", text: cp437List }, args: ["--encoding=utf-8", "--list", "cp437.txt"], state: "ended" },
  ];
  for (const { query, list, args, state } of cases) {
    const native = web.runNative(dir, args);
    assert.equal(native.status, 2, `${args}`);
    const tab = await world.browser.newPage();
    await tab.goto(world.url(query));
    if (list) await web.chooseList(world, tab, list);
    await web.waitForState(tab, state);
    // The Encoding menu is the page's --encoding.
    const line = native.stderr.split("\n")[0].replace("name its encoding with --encoding=cp437, latin1 or cp1252",
      "choose its encoding, cp437, latin1 or cp1252, in the Encoding control");
    assert.ok((await web.statusText(tab)).includes(line), `${query}: ${await web.statusText(tab)}`);
    if (state === "refused") {
      // The address the page cannot run leads on, in one click, to the page without what it refused.
      const parameter = query.slice(1);
      assert.equal(await tab.$eval("#notice #mended-address", (link) => link.textContent), `Open the page without ${parameter}`);
      assert.equal(await tab.$eval("#again", (button) => button.hidden), true, `${query}: Run again would refuse it again`);
      await Promise.all([tab.waitForNavigation(), tab.click("#notice #mended-address")]);
      await web.waitForState(tab, "key-wait");
      assert.equal(new URL(tab.url()).search, "", query);
    }
    await tab.close();
  }
});

test("the output file is kept across a reload, and added to after a tab closed in the middle of a run", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "reload", { "KELDO.DAT": sample });
  const tab = await web.openPage(world, "?at=21:00:00&out=kept.txt");
  await web.press(tab, ["a", "q", "c"]);
  await tab.reload();
  await web.waitForState(tab, "key-wait");
  web.runNative(dir, ["--at", "21:00:00", "kept.txt"], "aqc");
  const sent = web.readNativeFile(dir, "KEPT.TXT");
  assert.deepEqual(await web.storedFile(tab, "KEPT.TXT"), sent, "after a reload, before the new run sends anything");
  const downloads = join(world.scratch, "reload-downloads");
  const downloaded = await web.allowDownloads(world, downloads);
  await tab.click("#download");
  assert.deepEqual(await downloaded("KEPT.TXT"), sent);

  // Closed in the middle of a run, without a word: what was sent is stored, after what the run
  // before sent, under the one header.
  await web.press(tab, ["z", "q", "b"]);
  await tab.close({ runBeforeUnload: false });
  web.runNative(dir, ["--append", "--at", "21:00:00", "kept.txt"], "zqb");
  const reopened = await web.openPage(world, "?at=21:00:00&out=kept.txt");
  assert.deepEqual(await web.storedFile(reopened, "KEPT.TXT"), web.readNativeFile(dir, "KEPT.TXT"));
});

test("two tabs on one file take turns and lose none of each other's records; on two files they run at once", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "tabs", { "KELDO.DAT": sample });
  const query = "?at=10:20:30&append=1&out=shared.txt";
  const first = await web.openPage(world, query);
  const second = await world.browser.newPage();
  await second.goto(world.url(query));
  await web.waitForState(second, "waiting");
  assert.match(await web.statusText(second), /SHARED\.TXT is being written by this page in another tab/);
  // Another file meanwhile is no one else's.
  const other = await web.openPage(world, "?at=10:20:30&out=other.txt");
  await web.press(other, ["c"]);

  await web.press(first, ["a", "q", "b"]);
  await web.press(second, []);
  assert.equal(await web.state(second), "waiting");
  await web.press(first, ["Escape"]);
  await web.waitForState(first, "ended");
  await web.waitForState(second, "key-wait");
  await web.press(second, ["p", "Escape"]);
  await web.waitForState(second, "ended");

  web.runNative(dir, ["-a", "--at", "10:20:30", "shared.txt"], "aqb\x1b");
  web.runNative(dir, ["-a", "--at", "10:20:30", "shared.txt"], "p\x1b");
  assert.deepEqual(await web.storedFile(second, "SHARED.TXT"), web.readNativeFile(dir, "SHARED.TXT"));
  web.runNative(dir, ["--at", "10:20:30", "other.txt"], "c");
  assert.deepEqual(await web.storedFile(other, "OTHER.TXT"), web.readNativeFile(dir, "OTHER.TXT"));

  // A run that waits for another tab's file shows that it waits, and the key typed meanwhile is
  // dropped: it would have gone to the other tab's file.
  const replacing = "?at=10:20:30&out=turns.txt";
  const holder = await web.openPage(world, replacing);
  const waiting = await world.browser.newPage();
  await waiting.goto(world.url(replacing));
  await web.waitForState(waiting, "waiting");
  assert.match(await waiting.$eval("#notice", (notice) => notice.textContent), /TURNS\.TXT is being written by this page in another tab/);
  await waiting.bringToFront();
  await waiting.keyboard.press("c");
  await new Promise((done) => setTimeout(done, 300));
  assert.equal(await web.state(waiting), "waiting");
  await web.press(holder, ["a", "Escape"]);
  await web.waitForState(holder, "ended");
  await web.waitForState(waiting, "key-wait");
  assert.equal(await waiting.$eval("#notice", (notice) => notice.hidden), true);
  assert.equal((await web.readScreen(waiting))[7].colours[0], 0x1f, "slot C typed while the tab waited is not sent");
  await web.press(waiting, ["c", "Escape"]);
  await web.waitForState(waiting, "ended");
  web.runNative(dir, ["--at", "10:20:30", "turns.txt"], "a\x1b");
  web.runNative(dir, ["-a", "--at", "10:20:30", "turns.txt"], "c\x1b");
  assert.deepEqual(await web.storedFile(waiting, "TURNS.TXT"), web.readNativeFile(dir, "TURNS.TXT"), "both runs'");
});

test("where the browser gives the page no locks, the page says that its file is not guarded, and runs", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "unlocked", { "KELDO.DAT": sample });
  // As on an address that is neither https:// nor this machine's: no navigator.locks.
  const tab = await world.browser.newPage();
  await tab.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, "locks", { get: () => undefined }));
  await web.openPage(world, "?at=10:20:30&out=alone.txt", { page: tab });
  assert.match(await web.statusText(tab), /ALONE\.TXT is not guarded against another tab here/);
  await web.press(tab, ["c"]);
  web.runNative(dir, ["--at", "10:20:30", "alone.txt"], "c");
  assert.deepEqual(await web.storedFile(tab, "ALONE.TXT"), web.readNativeFile(dir, "ALONE.TXT"));

  const locked = await web.openPage(world, "?at=10:20:30&out=guarded.txt");
  assert.doesNotMatch(await web.statusText(locked), /not guarded/);
});

test("a list dropped on the page is read with the LF box's choice, which the address keeps", { timeout: 60000 }, async () => {
  const list = "Amber*\nNight\nIron.\nVelvet\n";
  const native = web.runNative(web.folderWith(world, "lf", { "linux.txt": list }), ["--list", "linux.txt"]);
  const tab = await web.openPage(world, "?at=12:34:56");
  // Lines ending in LF alone: one item without --lf, four words with it.
  const drop = (name, text) => tab.evaluate((fileName, content) => {
    const data = new DataTransfer();
    data.items.add(new File([content], fileName));
    document.getElementById("screen").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
  }, name, text);
  await drop("linux.txt", list);
  await web.waitForState(tab, "prompt");
  assert.match(await web.statusText(tab), /Word list: linux\.txt/);
  // The LF box is the page's --lf.
  const line = native.stderr.split("\n")[0].replace("--lf reads each such line as a word",
    "tick the LF checkbox to read each such line as a word");
  assert.ok((await web.statusText(tab)).includes(line), `${native.stderr} ${await web.statusText(tab)}`);

  await tab.click("#lf");
  await web.waitForState(tab, "key-wait");
  assert.equal(new URL(tab.url()).searchParams.get("lf"), "1");
  const screen = await web.readScreen(tab);
  assert.match(screen[2].text, /There are 4 words in the linux\.txt file\./);
  assert.match(screen[5].text, /^A {12}Amber (Night|Iron|Velvet)/);
});

test("a note on the run's file is said once in each run, however often the file is written", { timeout: 60000 }, async () => {
  const cases = [
    { out: "memory.txt", storage: false, note: /^This browser keeps no files for the page: download the file before you close it\.$/ },
  ];
  const dir = web.folderWith(world, "notes", { "KELDO.DAT": sample });
  const downloaded = await web.allowDownloads(world, join(world.scratch, "notes-downloads"));
  for (const { out, storage, note } of cases) {
    const tab = await world.browser.newPage();
    if (!storage) await tab.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
    await web.openPage(world, `?at=10:20:30&out=${out}`, { page: tab });
    const notes = async () => (await web.statusText(tab)).split("\n").filter((line) => note.test(line));
    await web.press(tab, ["a", "q", "b", "c"]);
    assert.equal((await notes()).length, 1, `${out}: ${await web.statusText(tab)}`);
    await web.press(tab, ["Escape"]);
    await web.waitForState(tab, "ended");
    assert.equal((await notes()).length, 1, `${out}, after Esc: ${await web.statusText(tab)}`);
    if (!storage) {
      // Kept in the tab alone, the file is still offered.
      await tab.click("#download");
      web.runNative(dir, ["--at", "10:20:30", out], "aqbc\x1b");
      assert.deepEqual(await downloaded(out.toUpperCase()), web.readNativeFile(dir, out.toUpperCase()));
    }
    // The next run says it again, once.
    await tab.click("#again");
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["a", "q", "b"]);
    assert.equal((await notes()).length, 1, `${out}, the next run: ${await web.statusText(tab)}`);
    await tab.close();
  }
});

test("a stored file of the word list's name never takes the list's place: the run refuses to write to its list", { timeout: 60000 }, async () => {
  const mine = "Amber*\r\nNight\r\nIron.\r\nVelvet\r\n";
  const dir = web.folderWith(world, "list-as-output", { "KELDO.DAT": sample, "MINE.TXT": mine });
  const cases = [
    { query: "?append=1&out=KELDO.DAT", list: null, args: ["-a", "KELDO.DAT"] },
    { query: "?append=1&out=MINE.TXT", list: { name: "MINE.TXT", text: mine }, args: ["-a", "--list", "MINE.TXT", "MINE.TXT"] },
  ];
  for (const { query, list, args } of cases) {
    const native = web.runNative(dir, args);
    const report = native.stdout.toString("latin1").split("\r\n");
    assert.equal(report.length, 3, `the native report for ${args}`);
    // A file of the list's name stored by the page before, which would be no list at all.
    const setup = await web.openPage(world, "?out=setup.txt");
    const junk = Buffer.from("Junk\r\n");
    assert.deepEqual(await web.storedFile(setup, list?.name ?? "KELDO.DAT", junk), junk);
    await setup.close();

    const tab = await world.browser.newPage();
    await tab.goto(world.url(query));
    if (list) await web.chooseList(world, tab, list);
    await web.waitForState(tab, "prompt");
    const screen = await web.readScreen(tab);
    assert.equal(screen[1].text.trimEnd(), report[1], query);
    assert.ok((await web.statusText(tab)).includes(native.stderr.split("\n")[0]), `${query}: ${await web.statusText(tab)}`);
    await tab.close();
  }
});
