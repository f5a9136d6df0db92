// The page as screen readers and the system's colour settings get it: each slot a toggle button
// named by its letter and alias, pressed once sent and marked by more than its colours, and pressed
// by assistive technology as by a click; the banner an image; a status line that says what each
// key did; every text 4.5:1 against its background when more contrast is asked for, and the sent
// slots marked in the system's colours too.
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

// The contrast of every text the page shows against what lies behind it: for each span of the
// screen that shows more than blanks (a block glyph's drawing is in its colour), and each text of
// the slots' buttons and of the bar, its colour and the first opaque background under it.
function contrasts(tab) {
  return tab.evaluate(() => {
    const rgb = (text) => text.match(/[\d.]+/g).map(Number);
    const luminance = ([r, g, b]) => {
      const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const background = (element) => {
      for (let at = element; at; at = at.parentElement) {
        const colour = rgb(getComputedStyle(at).backgroundColor);
        if (colour.length === 3 || colour[3] > 0) return colour;
      }
      return [255, 255, 255];
    };
    const seen = (element) => element.checkVisibility({ visibilityProperty: true, opacityProperty: true });
    const found = [];
    const measure = (element, text) => {
      const style = getComputedStyle(element);
      const colour = rgb(style.color);
      if (colour[3] === 0) return;
      const [light, dark] = [luminance(colour), luminance(background(element))].sort((a, b) => b - a);
      found.push({ text, ratio: (light + 0.05) / (dark + 0.05), colour: style.color, background: background(element).join() });
    };
    for (const span of document.querySelectorAll("#screen span")) {
      if (span.textContent.trim() !== "" && seen(span)) measure(span, span.textContent.trim());
    }
    for (const root of [document.getElementById("slots"), document.getElementById("bar"), document.getElementById("title")]) {
      const texts = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = texts.nextNode(); node; node = texts.nextNode()) {
        if (node.textContent.trim() !== "" && seen(node.parentElement)) measure(node.parentElement, node.textContent.trim());
      }
    }
    return found;
  });
}

test("with more contrast asked for every text is 4.5:1 against its background; the DOS colours stay otherwise", { timeout: 60000 }, async () => {
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height });
    const session = await tab.createCDPSession();
    await session.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value: "more" }] });
    await tab.goto(world.url("?at=12:34:56&out=contrast.txt"));
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["a", "g"]);
    const found = await contrasts(tab);
    assert.ok(found.length > 40, `${found.length} texts`);
    const poor = found.filter((text) => text.ratio < 4.5);
    assert.deepEqual(poor, [], `${width} x ${height}`);

    // Without the wish, the title's lines are the DOS red on cyan.
    await session.send("Emulation.setEmulatedMedia", { features: [{ name: "prefers-contrast", value: "no-preference" }] });
    const screen = await web.readScreen(tab);
    assert.deepEqual([screen[2].colours[40], screen[3].colours[40], screen[1].colours[2]], [0x34, 0x34, 0x3e]);
    await tab.close();
  }
});

test("in forced colours the texts keep their contrast and a sent slot is marked in the system's colours", { timeout: 60000 }, async () => {
  for (const [width, height] of [[1280, 800], [390, 844]]) {
    const tab = await world.browser.newPage();
    tab.setDefaultTimeout(10000);
    await tab.setViewport({ width, height });
    const session = await tab.createCDPSession();
    await session.send("Emulation.setEmulatedMedia", { features: [{ name: "forced-colors", value: "active" }] });
    await tab.goto(world.url("?at=12:34:56&out=forced.txt"));
    await web.waitForState(tab, "key-wait");
    await web.press(tab, ["b"]);
    const poor = (await contrasts(tab)).filter((text) => text.ratio < 4.5);
    assert.deepEqual(poor, [], `${width} x ${height}`);
    // The sent slot B and the slot A, the same but for the mark: their letters' cells, less the
    // letters, differ on the screen.
    const cells = await tab.evaluate(() => {
      const wide = document.getElementById("slots").getBoundingClientRect().width > document.getElementById("screen").getBoundingClientRect().width - 1;
      const box = (slot) => {
        if (!wide) {
          const letter = document.querySelector(`#slots button:nth-child(${slot}) .letter`).getBoundingClientRect();
          return { x: letter.x, y: letter.y, width: letter.width, height: letter.height };
        }
        const row = document.querySelector(`#screen > div:nth-child(${slot + 5})`).getBoundingClientRect();
        return { x: row.x, y: row.y, width: row.width / 40, height: row.height };
      };
      return [box(1), box(2)];
    });
    const edges = async (box) => {
      const image = web.decodePng(await tab.screenshot({ type: "png", clip: box }));
      const pixels = [];
      for (let y = 0; y < image.height; ++y) pixels.push(image.at(0, y).join(), image.at(image.width - 1, y).join());
      for (let x = 0; x < image.width; ++x) pixels.push(image.at(x, 0).join(), image.at(x, image.height - 1).join());
      return new Set(pixels);
    };
    const [unsent, sent] = [await edges(cells[0]), await edges(cells[1])];
    assert.ok([...sent].some((pixel) => !unsent.has(pixel)), `${width} x ${height}: ${[...unsent]} / ${[...sent]}`);
    await tab.close();
  }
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
