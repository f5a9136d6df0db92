// The page's first screen, cell by cell, against the terminal program's: the worked ten-word list
// at 12:34:56 gives the golden first page of the screen tests, in its characters and colours; the
// page is static files that ask nothing of any other host.
import assert from "node:assert/strict";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("first-screen");

test("the first page of the worked list equals the native golden screen, characters and colours", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56", { list: { name: "KELDO.DAT", text: web.tenWordList } });
  const golden = web.readGolden("first-page.screen");
  const screen = await web.readScreen(tab);
  assert.equal(screen.length, 25);
  for (let row = 0; row < 25; ++row) {
    assert.equal([...screen[row].text].length, 80, `row ${row + 1} holds 80 characters`);
    assert.equal(web.goldenCharacters(screen[row].text), golden.rows[row], `row ${row + 1}`);
    assert.deepEqual(screen[row].colours, golden.colours[row], `colours of row ${row + 1}`);
  }
});

test("the sample list's title names it and the output file, and the page asks only its own host", { timeout: 60000 }, async () => {
  const tab = await world.browser.newPage();
  const hosts = new Set();
  tab.on("request", (request) => hosts.add(new URL(request.url()).host));
  await tab.goto(world.url("?at=12:34:56"));
  await web.waitForState(tab, "key-wait");
  const screen = await web.readScreen(tab);
  assert.match(screen[2].text, /There are 326 words in the KELDO\.DAT file\./);
  assert.match(screen[3].text, /Output is being written to NAMES\.TXT/);
  assert.deepEqual([...hosts], [new URL(world.url()).host]);
  const policy = await tab.$eval("meta[http-equiv=Content-Security-Policy]", (meta) => meta.content);
  assert.match(policy, /default-src 'none'/);
  assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|https?:/);
  // The screen's text is the page's text: selectable, and read by screen readers.
  const selected = await tab.evaluate(() => {
    const row = document.getElementById("screen").children[5];
    const range = document.createRange();
    range.selectNodeContents(row);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    return getSelection().toString();
  });
  assert.equal(selected, screen[5].text);
});

test("the bundled font has the screen's glyphs, and the screen keeps its 80 x 25 shape in any window", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56");
  const fonts = await tab.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((font) => font.status === "loaded").map((font) => font.family);
  });
  assert.ok(fonts.some((family) => family.includes("KELDO DejaVu Sans Mono")), `loaded: ${fonts}`);
  for (const [width, height] of [[1280, 800], [390, 844], [844, 390], [2560, 1440]]) {
    await tab.setViewport({ width, height });
    const box = await tab.evaluate(async () => {
      // The page fits the screen when the window's size has changed, before the next frame.
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const screen = document.getElementById("screen").getBoundingClientRect();
      const frame = document.getElementById("frame").getBoundingClientRect();
      const rows = [...document.getElementById("screen").children].map((row) => row.getBoundingClientRect());
      return { screen: { width: screen.width, height: screen.height }, frame: { width: frame.width, height: frame.height },
        rowHeights: rows.map((row) => row.height), rowWidths: rows.map((row) => row.scrollWidth) };
    });
    const label = `${width} x ${height}: ${JSON.stringify({ screen: box.screen, frame: box.frame, row: box.rowHeights[0] })}`;
    assert.ok(box.screen.width <= box.frame.width + 0.5 && box.screen.height <= box.frame.height + 0.5, label);
    // It fills the window in one of its two directions.
    assert.ok(box.frame.width - box.screen.width < 12 || box.frame.height - box.screen.height < 26, label);
    assert.equal(new Set(box.rowHeights).size, 1, `${label}: rows of one height`);
    assert.ok(Math.abs(box.screen.height - 25 * box.rowHeights[0]) < 0.5, label);
  }
});

test("the page's blue and the bars meet from row to row without a seam, at every device pixel ratio", { timeout: 60000 }, async () => {
  const tab = await web.openPage(world, "?at=12:34:56", { list: { name: "KELDO.DAT", text: web.tenWordList } });
  // Rows 5 to 22, columns 41 to 80: the bar above the page, the page's blue blanks (its aliases
  // are short), the bar below, with nothing drawn in them but backgrounds.
  for (const [width, height, deviceScaleFactor] of [[1100, 760, 1], [1100, 760, 2], [412, 915, 2.625], [390, 844, 3]]) {
    await tab.setViewport({ width, height, deviceScaleFactor });
    const area = await tab.evaluate(async () => {
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const rows = [...document.getElementById("screen").children];
      // A phone's window shows the screen under the slots' large rows: it is scrolled to, and the
      // area taken where it lies on the page.
      rows[4].scrollIntoView({ block: "start" });
      const top = rows[4].getBoundingClientRect();
      const bottom = rows[21].getBoundingClientRect();
      return { x: scrollX + top.left + top.width / 2, y: scrollY + top.top, width: top.width / 2, height: bottom.bottom - top.top };
    });
    const image = web.decodePng(await tab.screenshot({ type: "png", clip: area, captureBeyondViewport: false }));
    const label = `${width} x ${height} at ${deviceScaleFactor}`;
    const rowPixels = image.height / 18;
    // Every pixel line down the middle of the area is a bar's red or the page's blue, and the
    // first and last rows are red; a pixel line of the screen's black between two rows is a seam.
    const x = Math.floor(image.width / 2);
    for (let y = 1; y < image.height - 1; ++y) {
      const [r, g, b] = image.at(x, y);
      // Where a bar meets the blue between device pixels the two blend, red and blue adding up to
      // one full colour; any of the screen's black in the pixel makes the sum fall short.
      assert.ok(g === 0 && Math.abs(r + b - 170) <= 2, `${label}: pixel line ${y} of ${image.height}: ${[r, g, b]}`);
      if (y > rowPixels + 1 && y < image.height - rowPixels - 2) assert.ok(r <= 2, `${label}: pixel line ${y} is blue`);
    }
    assert.ok(image.at(x, 1)[0] >= 168, `${label}: the bar above`);
    assert.ok(image.at(x, image.height - 2)[0] >= 168, `${label}: the bar below`);
  }
});
