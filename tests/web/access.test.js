// The page as screen readers get it: each slot a toggle button named by its letter and alias,
// pressed once sent and marked by more than its colours, and pressed by assistive technology as
// by a click; the banner an image; a status line that says what each key did.
import assert from "node:assert/strict";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("access");

// The nodes of an accessibility snapshot, depth first; without what status lines say.
function nodes(tree) {
  if (tree.role === "status") return [tree];
  return [tree, ...(tree.children ?? []).flatMap(nodes)];
}

// The slots as the page's own rows show them: A to P with their aliases and sent marks.
async function slotsShown(tab) {
  const screen = await web.readScreen(tab);
  return screen.slice(5, 21).map((row, k) => ({
    name: `${String.fromCharCode(65 + k)} ${row.text.slice(13).trimEnd()}`,
    pressed: row.colours[0] === 0x4f,
  }));
}

test("screen readers get the slots as toggle buttons by letter and alias, and the banner as the image KELDO", { timeout: 60000 }, async () => {
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height });
    await tab.goto(world.url("?at=12:34:56&out=read.txt"));
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["c", "p"]);
    const tree = nodes(await tab.accessibility.snapshot());
    const label = `${width} x ${height}`;
    const buttons = tree.filter((node) => node.role === "button" && /^[A-P] /.test(node.name));
    assert.deepEqual(buttons.map(({ name, pressed }) => ({ name, pressed })), await slotsShown(tab), label);
    assert.deepEqual(buttons.filter((node) => node.pressed).map((node) => node.name[0]), ["C", "P"], label);
    const images = tree.filter((node) => node.role === "image");
    assert.deepEqual(images.map((node) => node.name), ["KELDO"], label);
    // The screen is a group of that name; its title's lines are read once, its slots' rows only as
    // the buttons, and no block glyph is read at all.
    const texts = tree.filter((node) => node.role === "StaticText").map((node) => node.name);
    assert.ok(tree.some((node) => node.role === "group" && node.name === "The KELDO screen"), label);
    assert.equal(texts.filter((text) => text.includes("There are 326 words in the KELDO.DAT file.")).length, 1, label);
    assert.ok(!texts.some((text) => /[█▀▄▌▐]/.test(text)), `${label}: ${texts.filter((text) => /[█▀▄]/.test(text))}`);
    for (const { name } of buttons) {
      assert.ok(!texts.some((text) => text.includes(name.slice(2))), `${label}: ${name} read once`);
    }
    await tab.close();
  }
});

test("assistive technology presses a slot's button as a click does, and the status line says what each key did", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56&out=said.txt");
  const said = () => tab.$eval("#key-status", (status) => status.textContent);
  const alias = async (slot) => (await slotsShown(tab))[slot - 1].name.slice(2);
  assert.equal(await tab.$eval("#key-status", (status) => status.getAttribute("role")), "status");

  // A screen reader's press is a click on the element, without a pointer.
  const press = (slot) => web.giveKey(tab, () => tab.$eval(`#slots button:nth-child(${slot})`, (button) => button.click()));
  await press(2);
  assert.equal(await said(), `Sent B: ${await alias(2)}.`);
  assert.equal(await tab.$eval("#slots button:nth-child(2)", (button) => button.ariaPressed), "true");
  await press(2);
  assert.equal(await said(), `B was sent already: ${await alias(2)}.`);
  await web.press(tab, ["d"]);
  assert.equal(await said(), `Sent D: ${await alias(4)}.`);
  const rest = (await slotsShown(tab)).filter((slot) => !slot.pressed).map((slot) => slot.name.slice(2));
  await web.press(tab, ["z"]);
  assert.equal(await said(), `Z sent the 14 aliases not sent yet: ${rest.join(", ")}.`);
  await web.press(tab, ["Z"]);
  assert.equal(await said(), "Z: every alias of the page was sent already.");
  await web.press(tab, ["q"]);
  assert.equal(await said(), "New page: 16 aliases, none sent.");
  await web.press(tab, ["z"]);
  assert.equal(await said(), "Z sent all 16 aliases of the page.");
  await web.press(tab, ["ArrowDown"]);
  assert.equal(await said(), "New page: 16 aliases, none sent.");
});

test("a sent slot is marked by a shape as well as by its colours: a frame round its mark, and on a phone the word sent", { timeout: 60000 }, async () => {
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height });
    await tab.goto(world.url("?at=12:34:56&out=shape.txt"));
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["b"]);
    const marks = await tab.$$eval("#slots button", (buttons) => buttons.slice(0, 2).map((button) => {
      const frame = getComputedStyle(button, "::before");
      const letter = getComputedStyle(button.querySelector(".letter"));
      const after = getComputedStyle(button, "::after");
      return {
        frame: frame.content !== "none" && parseFloat(frame.borderTopWidth) >= 2 ? frame.borderTopColor : null,
        letterFrame: parseFloat(letter.borderTopWidth) >= 2 && !letter.borderTopColor.endsWith(", 0)") ? letter.borderTopColor : null,
        word: after.content === "none" ? null : after.content,
      };
    }));
    const label = `${width} x ${height}: ${JSON.stringify(marks)}`;
    if (width > 770) {
      assert.deepEqual(marks.map((mark) => mark.frame), [null, "rgb(255, 255, 255)"], label);
    } else {
      assert.deepEqual(marks.map((mark) => mark.letterFrame), [null, "rgb(255, 255, 255)"], label);
      assert.equal(marks[0].word, null, label);
      assert.match(marks[1].word, /sent/, label);
    }
    await tab.close();
  }
});
