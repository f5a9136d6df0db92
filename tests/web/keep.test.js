// What the page keeps, as a user meets it: every run adds to the output file it keeps, as
// --append does, so that a reload, a closed tab or another list loses no record sent; a file
// that cannot be added to is said so before the first key, with New file; two tabs on one file,
// the one that waits showing it and taking the file over; and the end of a run, with the file's
// aliases and the address that gives the same pages again.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("keep", { withProgram: true });

const sample = readFileSync(join(web.sourceDir, "data/KELDO.DAT"));
const utf8List = Buffer.from("Café*\r\nNaïve\r\nZoë.\r\nMañana\r\nSmörgås\r\n", "utf8");

// Waits until the page's next run, after `before` key waits, waits for its first key.
async function nextRunWaits(tab, before) {
  await tab.waitForFunction((count) => Number(document.getElementById("screen").dataset.waits) > count &&
    document.getElementById("screen").dataset.state === "key-wait", {}, before);
}

const noticeKind = (tab) => tab.evaluate(() => {
  const notice = document.getElementById("notice");
  return notice && !notice.hidden ? notice.dataset.kind : null;
});
const noticeText = (tab) => tab.$eval("#notice", (notice) => notice.textContent);
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

test("a reload in the middle of a run loses nothing: A and B sent, a reload, C: the file holds A B C under one header", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "abc", { "KELDO.DAT": sample });
  const tab = await web.openPage(world, "?at=09:00:00&out=abc.txt");
  await web.press(tab, ["a", "b"]);
  await tab.reload();
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["c"]);
  web.runNative(dir, ["--at", "09:00:00", "abc.txt"], "ab");
  web.runNative(dir, ["--append", "--at", "09:00:00", "abc.txt"], "c");
  const stored = await web.storedFile(tab, "ABC.TXT");
  assert.deepEqual(stored, web.readNativeFile(dir, "ABC.TXT"));
  assert.equal(stored.toString("latin1").split("Output from KELDO").length, 2, "one header");
  // append=1 in the address changes nothing: the page adds anyway.
  await tab.goto(world.url("?at=09:00:00&out=abc.txt&append=1"));
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["d"]);
  web.runNative(dir, ["--append", "--at", "09:00:00", "abc.txt"], "d");
  assert.deepEqual(await web.storedFile(tab, "ABC.TXT"), web.readNativeFile(dir, "ABC.TXT"));
});

test("the LF box, the Encoding menu and another list in the middle of a run add to the file", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "midrun", { "KELDO.DAT": sample, "ten.txt": web.tenWordList });
  const tab = await web.openPage(world, "?at=09:00:00&out=mid.txt");
  await web.press(tab, ["a"]);
  let before = await web.waits(tab);
  await tab.click("#lf");
  await nextRunWaits(tab, before);
  await web.press(tab, ["b"]);
  before = await web.waits(tab);
  await tab.select("#encoding", "latin1");
  await nextRunWaits(tab, before);
  await web.press(tab, ["c"]);
  before = await web.waits(tab);
  await web.chooseList(world, tab, { name: "ten.txt", text: web.tenWordList });
  await nextRunWaits(tab, before);
  await web.press(tab, ["p"]);
  web.runNative(dir, ["--at", "09:00:00", "mid.txt"], "a");
  web.runNative(dir, ["-a", "--at", "09:00:00", "--lf", "mid.txt"], "b");
  web.runNative(dir, ["-a", "--at", "09:00:00", "--lf", "--encoding=latin1", "mid.txt"], "c");
  web.runNative(dir, ["-a", "--at", "09:00:00", "--lf", "--encoding=latin1", "--list", "ten.txt", "mid.txt"], "p");
  assert.deepEqual(await web.storedFile(tab, "MID.TXT"), web.readNativeFile(dir, "MID.TXT"));
});

test("Esc with nothing sent stores the file with its header alone, which the next run replaces as a new file", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "empty", { "KELDO.DAT": sample, "words.txt": utf8List });
  const tab = await web.openPage(world, "?at=09:00:00&out=empty.txt");
  await web.press(tab, ["Escape"]);
  await web.waitForState(tab, "ended");
  web.runNative(dir, ["--at", "09:00:00", "empty.txt"], "\x1b");
  assert.deepEqual(await web.storedFile(tab, "EMPTY.TXT"), web.readNativeFile(dir, "EMPTY.TXT"));
  // Its header is code page 437's, and the next list is UTF-8: the file is replaced, not refused.
  await web.chooseList(world, tab, { name: "words.txt", bytes: utf8List });
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["a"]);
  web.runNative(dir, ["--at", "09:00:00", "--list", "words.txt", "empty.txt"], "a");
  assert.deepEqual(await web.storedFile(tab, "EMPTY.TXT"), web.readNativeFile(dir, "EMPTY.TXT"));
});

test("a file of code page 437 is not mixed with a UTF-8 list: the page says so before the first key, and New file starts it anew", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "mixed", { "words.txt": utf8List });
  const tab = await web.openPage(world, "?at=09:00:00&out=mixed.txt");
  await web.press(tab, ["a"]);
  const before = await web.storedFile(tab, "MIXED.TXT");
  await web.chooseList(world, tab, { name: "words.txt", bytes: utf8List });
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "file-refused");
  assert.match(await noticeText(tab), /^MIXED\.TXT holds aliases in code page 437 and words\.txt is UTF-8: its aliases would mix the two in one file\. Start a new file, or use another name\./);
  assert.doesNotMatch(await web.statusText(tab), /--append|keldo --/);
  assert.equal(await tab.$eval("#notice #other-name-input", (input) => input.value), "MIXED2.TXT");
  assert.equal(await tab.$eval("#again", (button) => button.hidden), true, "Run again would refuse it again");
  // No run takes the key.
  await tab.keyboard.press("b");
  await pause(200);
  assert.deepEqual(await web.storedFile(tab, "MIXED.TXT"), before);

  await tab.click("#notice-new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  assert.match(await noticeText(tab), /^Start MIXED\.TXT anew\? The new file replaces its 1 alias at the new run's first send/);
  assert.deepEqual(await tab.$$eval("#notice button", (buttons) => buttons.map((b) => b.textContent)), ["Download", "Discard", "Cancel"]);
  await tab.click("#new-file-cancel");
  assert.equal(await noticeKind(tab), "file-refused", "Cancel goes back");
  await tab.click("#notice-new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  await tab.click("#new-file-discard");
  await web.waitForState(tab, "key-wait");
  assert.deepEqual(await web.storedFile(tab, "MIXED.TXT"), before, "replaced only at the first send");
  // A reload before the first send keeps the file, and adds to it again.
  await tab.reload();
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "file-refused");
  assert.deepEqual(await web.storedFile(tab, "MIXED.TXT"), before);

  const downloaded = await web.allowDownloads(world, join(world.scratch, "mixed-downloads"));
  await tab.click("#notice-new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  await tab.click("#new-file-download");
  assert.deepEqual(await downloaded("MIXED.TXT"), before);
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["c"]);
  web.runNative(dir, ["--at", "09:00:00", "--list", "words.txt", "mixed.txt"], "c");
  assert.deepEqual(await web.storedFile(tab, "MIXED.TXT"), web.readNativeFile(dir, "MIXED.TXT"));

  // The file is UTF-8 now, and a list of code page 437 is refused in its turn; another name: the
  // address names it, and the run goes on there.
  await web.chooseList(world, tab, { name: "cp437.txt", text: "Caf\x82*\r\nTea.\r\nMilk\r\n" });
  await tab.waitForFunction(() => /holds aliases in UTF-8 and cp437\.txt is code page 437/.test(document.getElementById("notice").textContent));
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "file-refused");
  await tab.click("#notice #other-name");
  await web.waitForState(tab, "key-wait");
  assert.equal(new URL(tab.url()).searchParams.get("out"), "MIXED2.TXT");
});

test("New file in the middle of a run ends it as Esc does, and is refused while another tab holds the file", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "newfile", { "KELDO.DAT": sample });
  const query = "?at=09:00:00&out=anew.txt";
  const tab = await web.openPage(world, query);
  await web.press(tab, ["a"]);
  await tab.click("#new-file");
  await web.waitForState(tab, "ended");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  assert.equal(await tab.$eval("#end", (end) => end.hidden), false, "the end of the run, under the question");
  web.runNative(dir, ["--at", "09:00:00", "anew.txt"], "a\x1b");
  assert.deepEqual(await web.storedFile(tab, "ANEW.TXT"), web.readNativeFile(dir, "ANEW.TXT"));
  await tab.click("#new-file-cancel");
  assert.equal(await noticeKind(tab), null);
  await tab.click("#again");
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["b"]);
  web.runNative(dir, ["-a", "--at", "09:00:00", "anew.txt"], "b");
  assert.deepEqual(await web.storedFile(tab, "ANEW.TXT"), web.readNativeFile(dir, "ANEW.TXT"), "Cancel kept adding");

  await tab.click("#new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  await tab.click("#new-file-discard");
  await web.waitForState(tab, "key-wait");
  await web.press(tab, ["Escape"]);
  await web.waitForState(tab, "ended");
  const fresh = web.folderWith(world, "newfile-fresh", { "KELDO.DAT": sample });
  web.runNative(fresh, ["--at", "09:00:00", "anew.txt"], "\x1b");
  assert.deepEqual(await web.storedFile(tab, "ANEW.TXT"), web.readNativeFile(fresh, "ANEW.TXT"), "started anew at Esc");

  // Another tab holds the file now: New file would replace what it writes.
  const other = await web.openPage(world, query);
  await web.press(other, ["c"]);
  const kept = await web.storedFile(other, "ANEW.TXT");
  await tab.bringToFront();
  await tab.click("#new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  await tab.click("#new-file-discard");
  await tab.waitForFunction(() => document.getElementById("status").textContent.includes("ANEW.TXT is being written in another tab"));
  assert.equal(await web.state(tab), "ended");
  assert.deepEqual(await web.storedFile(tab, "ANEW.TXT"), kept);
});

test("the tab that waits for a file shows it, drops its keys, and takes the file over from the tab that holds it", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "takeover", { "KELDO.DAT": sample });
  const query = "?at=10:20:30&out=shared.txt";
  const holder = await web.openPage(world, query);
  await web.press(holder, ["a", "b"]);
  const waiter = await world.browser.newPage();
  await waiter.goto(world.url(query));
  await web.waitForState(waiter, "waiting");
  await waiter.waitForFunction(() => /its run began at/.test(document.getElementById("notice").textContent));
  assert.match(await noticeText(waiter), /^SHARED\.TXT is being written by this page in another tab \(its run began at [^)]+\)\.This run takes no keys/);
  assert.deepEqual(await waiter.$$eval("#notice button", (buttons) => buttons.map((b) => b.textContent)), ["Take over", "Use another name"]);
  await waiter.bringToFront();
  await waiter.keyboard.press("c");
  await pause(200);

  await waiter.click("#take-over");
  await web.waitForState(holder, "ended");
  await web.waitForState(waiter, "key-wait");
  assert.match(await web.statusText(holder), /Another tab took SHARED\.TXT over: this run ended as after Esc/);
  assert.equal(await holder.$eval("#end", (end) => end.hidden), false);
  assert.equal((await web.readScreen(waiter))[7].colours[0], 0x1f, "slot C typed while the tab waited is not sent");
  await web.press(waiter, ["p", "Escape"]);
  await web.waitForState(waiter, "ended");
  web.runNative(dir, ["--at", "10:20:30", "shared.txt"], "ab\x1b");
  web.runNative(dir, ["-a", "--at", "10:20:30", "shared.txt"], "p\x1b");
  assert.deepEqual(await web.storedFile(waiter, "SHARED.TXT"), web.readNativeFile(dir, "SHARED.TXT"));
});

test("a tab that does not answer, as a frozen one, has the file taken after a few seconds, and stores nothing more", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "deaf", { "KELDO.DAT": sample });
  const query = "?at=10:20:30&out=deaf.txt";
  // The tab that holds the file hears no other tab, as a frozen tab or one in the background does
  // not.
  const holder = await world.browser.newPage();
  await holder.evaluateOnNewDocument(() => {
    window.BroadcastChannel = class {
      postMessage() {}
      addEventListener() {}
    };
  });
  await web.openPage(world, query, { page: holder });
  await web.press(holder, ["a"]);
  const waiter = await world.browser.newPage();
  await waiter.goto(world.url(query));
  await web.waitForState(waiter, "waiting");
  await waiter.click("#take-over");
  await web.waitForState(waiter, "key-wait", 15000);
  assert.match(await web.statusText(waiter), /The other tab did not answer: DEAF\.TXT was taken from it, as it last stored it\./);
  await web.press(waiter, ["b"]);
  await holder.waitForFunction(() => document.getElementById("status").textContent.includes("another tab took DEAF.TXT over"));
  await web.waitForState(holder, "ended");
  // The holder's run ended with what it sent stored before: nothing of it is stored again.
  web.runNative(dir, ["--at", "10:20:30", "deaf.txt"], "a");
  web.runNative(dir, ["-a", "--at", "10:20:30", "deaf.txt"], "b");
  assert.deepEqual(await web.storedFile(waiter, "DEAF.TXT"), web.readNativeFile(dir, "DEAF.TXT"));
});

test("the end of a run shows the file's aliases to copy, with Download and Run again, and the address of the same pages from the same list", { timeout: 60000 }, async () => {
  const dir = web.folderWith(world, "end", { "ten.txt": web.tenWordList });
  const aliases = web.nativeAliases(dir, "ten.txt", "12:34:56", 16, ["--lf", "--encoding=cp437"]);
  await world.browser.defaultBrowserContext().overridePermissions(world.url(),
    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const query = "?at=12:34:56&lf=1&encoding=cp437&out=end.txt";
  const tab = await web.openPage(world, query, { list: { name: "ten.txt", text: web.tenWordList } });
  await web.press(tab, ["a", "c", "Escape"]);
  await web.waitForState(tab, "ended");
  await tab.waitForFunction(() => document.querySelectorAll("#end-aliases li").length === 2);
  const view = await tab.evaluate(() => {
    const end = document.getElementById("end");
    return {
      title: end.querySelector("h2").textContent,
      summary: end.querySelector("p").textContent,
      buttons: [...end.querySelectorAll(".actions button")].map((b) => b.textContent),
      aliases: [...end.querySelectorAll("#end-aliases li span")].map((span) => span.textContent),
      copies: [...end.querySelectorAll("#end-aliases li button")].map((b) => b.textContent),
      link: end.querySelector("#end-link").textContent,
      href: end.querySelector("#end-link").href,
      focused: document.activeElement.id,
    };
  });
  assert.equal(view.title, "END.TXT");
  assert.equal(view.summary, "This run sent 2 aliases; the file holds 2 aliases.");
  assert.deepEqual(view.buttons, ["Download END.TXT", "Copy all", "Run again"]);
  assert.deepEqual(view.aliases, [aliases[0], aliases[2]]);
  assert.deepEqual(view.copies, ["Copy", "Copy"]);
  assert.equal(view.focused, "download");
  const parameters = new URL(view.href).searchParams;
  assert.deepEqual([...parameters.keys()].sort(), ["at", "encoding", "lf", "out"]);
  assert.equal(parameters.get("at"), "12:34:56");
  assert.equal(parameters.get("lf"), "1");
  assert.equal(parameters.get("encoding"), "cp437");
  assert.match(view.link, / shows these pages again from ten\.txt$/);

  await tab.click("#copy-all");
  assert.equal(await tab.evaluate(() => navigator.clipboard.readText()), `${aliases[0]}\n${aliases[2]}`);
  await tab.click("#end-aliases li:nth-child(2) button");
  assert.equal(await tab.evaluate(() => navigator.clipboard.readText()), aliases[2]);

  // The link, in another tab, gives the same pages again from the list kept.
  const again = await world.browser.newPage();
  await again.goto(view.href);
  await web.waitForState(again, "key-wait");
  const screen = await web.readScreen(again);
  for (let slot = 1; slot <= 16; ++slot) assert.equal(screen[slot + 4].text.trimEnd(), web.slotRow(slot, aliases[slot - 1]));
  assert.match(await web.statusText(again), /^Word list: ten\.txt \(\d+ bytes\) Forget/);
  // Forget: the sample list again, after a reload too.
  await again.click("#forget-list");
  await again.waitForFunction(() => /There are 326 words in the KELDO\.DAT file/.test(document.getElementById("screen").textContent));
  await again.reload();
  await web.waitForState(again, "key-wait");
  assert.match((await web.readScreen(again))[2].text, /There are 326 words in the KELDO\.DAT file\./);

  // Run again adds to the file.
  await tab.bringToFront();
  await again.close();
  await tab.click("#again");
  await web.waitForState(tab, "key-wait");
  assert.equal(await tab.$eval("#end", (end) => end.hidden), true);
  assert.equal(await tab.$eval("#files #download", (button) => button.id), "download", "the button is back in the bar");
});

test("with the server stopped, the end of the run, its download, Run again and New file need nothing from it", { timeout: 60000 }, async () => {
  const own = await web.serve(web.pageDir, world.scratch);
  let served = true;
  try {
    const dir = web.folderWith(world, "stopped", { "KELDO.DAT": sample });
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.goto(`${own.url}?at=08:08:08&out=alone.txt`);
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["a"]);
    await own.close();
    served = false;
    await web.press(tab, ["b", "Escape"]);
    await web.waitForState(tab, "ended");
    await tab.waitForFunction(() => document.querySelectorAll("#end-aliases li").length === 2);
    const downloaded = await web.allowDownloads(world, join(world.scratch, "stopped-downloads"));
    await tab.click("#download");
    web.runNative(dir, ["--at", "08:08:08", "alone.txt"], "ab\x1b");
    assert.deepEqual(await downloaded("ALONE.TXT"), web.readNativeFile(dir, "ALONE.TXT"));
    await tab.click("#again");
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["c"]);
    web.runNative(dir, ["-a", "--at", "08:08:08", "alone.txt"], "c");
    assert.deepEqual(await web.storedFile(tab, "ALONE.TXT"), web.readNativeFile(dir, "ALONE.TXT"));
    await tab.click("#new-file");
    await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
    await tab.click("#new-file-discard");
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["p"]);
    const fresh = web.folderWith(world, "stopped-fresh", { "KELDO.DAT": sample });
    web.runNative(fresh, ["--at", "08:08:08", "alone.txt"], "p");
    assert.deepEqual(await web.storedFile(tab, "ALONE.TXT"), web.readNativeFile(fresh, "ALONE.TXT"));
  } finally {
    if (served) await own.close();
  }
});
