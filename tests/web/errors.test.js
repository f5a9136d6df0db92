// The page's lines when it cannot go on, as a user meets them: an output name it cannot keep is
// refused before the run takes a key, with a link to the page without it; a word list whose name
// the working folder cannot hold is read under a safe name and named by its own; a file that is
// not text is said to be none.
import assert from "node:assert/strict";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("errors");

// Drops a file `name` of `bytes` on the page, as a user drops one from a file manager.
function drop(tab, name, bytes) {
  return tab.evaluate((fileName, content) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(content)], fileName));
    document.getElementById("screen").dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
  }, name, [...bytes]);
}

test("an output name the page cannot keep is refused before the run takes a key, with a link to the page without it", { timeout: 60000 }, async () => {
  const cases = [
    { out: "sub%2Fdir.txt", shown: "sub/dir.txt", line: "keldo: sub/dir.txt: the page keeps its files by their names alone, in no folder; name the file without one, such as dir.txt" },
    { out: "../x.txt", shown: "../x.txt", line: "keldo: ../x.txt: the page keeps its files by their names alone, in no folder; name the file without one, such as x.txt" },
    { out: "a%5Cb.txt", shown: "a\\b.txt", line: "keldo: 'a\\b.txt': the page keeps its files by their names alone, in no folder; name the file without one, such as b.txt" },
    { out: "sub/", shown: "sub/", line: "keldo: sub/: the page keeps its files by their names alone, in no folder" },
  ];
  for (const { out, shown, line } of cases) {
    const tab = await world.browser.newPage();
    await tab.goto(world.url(`?at=10:00:00&out=${out}`));
    await web.waitForState(tab, "refused");
    const status = (await web.statusText(tab)).split("\n");
    assert.equal(status[0], line, out);
    assert.doesNotMatch(status.join("\n"), /mkdir|chmod|not kept/, out);
    assert.equal(await web.waits(tab), 0, `${out}: no key was taken`);
    assert.equal(await tab.$eval("#notice #mended-address", (link) => link.textContent), `Open the page without out=${shown}`);
    await Promise.all([tab.waitForNavigation(), tab.click("#notice #mended-address")]);
    await web.waitForState(tab, "key-wait");
    assert.equal(new URL(tab.url()).search, "?at=10:00:00", out);
    await tab.close();
  }
});

test("a list named -, ., .. or a/b is read under a safe name in the working folder, and its lines name it by its own", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56");
  for (const name of ["-", ".", "..", "a/b"]) {
    await drop(tab, name, Buffer.from(web.tenWordList, "latin1"));
    await tab.waitForFunction((own) => document.getElementById("status").textContent.startsWith(`Word list: ${own} (`), {}, name);
    await web.waitForState(tab, "key-wait");
    const title = /There are 10 words in the (.+) file\./.exec((await web.readScreen(tab))[2].text);
    assert.ok(title, `${name}: ${(await web.readScreen(tab))[2].text}`);
    assert.ok(!["-", ".", ".."].includes(title[1]) && !title[1].includes("/"), `${name} is read as ${title[1]}`);
  }
  await drop(tab, "a/b", Buffer.from("Solo\r\n"));
  await web.waitForState(tab, "prompt");
  assert.match(await web.statusText(tab), /^keldo: a\/b: no alias can be formed/m);
});

test("a file that does not look like text is said to be none", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56");
  // The start of a WebAssembly file: its NUL bytes come before any end mark.
  const wasm = Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, 1, 0x85, 0x80, 0x80, 0x80, 0, 1, 0x60, 0, 0, 3, 0x82]);
  await drop(tab, "module.wasm", wasm);
  await tab.waitForFunction(() => document.getElementById("status").textContent.includes("Word list: module.wasm"));
  await tab.waitForFunction(() => /module\.wasm: it does not look like a text file \(it holds \d+ NUL bytes\): name a word list, a text file of one word a line/
    .test(document.getElementById("list-hint")?.textContent ?? ""));
  await drop(tab, "words.txt", Buffer.from(web.tenWordList, "latin1"));
  await tab.waitForFunction(() => document.getElementById("status").textContent.includes("Word list: words.txt"));
  assert.doesNotMatch(await web.statusText(tab), /does not look like text/);
});

test("a kept file that is not KELDO's is said so in the page's words, and New file replaces it", { timeout: 60000 }, async () => {
  const setup = await web.openPage(world, "?out=setup.txt");
  const letter = Buffer.from("Dear Sir,\r\n");
  await web.storedFile(setup, "LETTER.TXT", letter);
  await setup.close();
  const tab = await world.browser.newPage();
  await tab.goto(world.url("?at=12:34:56&out=letter.txt"));
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "file-refused");
  const status = await web.statusText(tab);
  assert.match(status, /^keldo: LETTER\.TXT holds no KELDO aliases: the page adds none to it\. Start a new file, or use another name\.$/m);
  assert.doesNotMatch(status, /keldo --|--force|--list/);
  await tab.click("#notice-new-file");
  await tab.waitForFunction(() => document.getElementById("notice").dataset.kind === "new-file");
  await tab.click("#new-file-discard");
  await web.waitForState(tab, "key-wait");
  assert.deepEqual(await web.storedFile(tab, "LETTER.TXT"), letter, "kept until the first send");
  await web.press(tab, ["a"]);
  assert.match((await web.storedFile(tab, "LETTER.TXT")).toString("latin1"), /^Output from KELDO/);
});
