// The naming options on the page, as a user meets them: the same key gives the same aliases in
// keldo -n, on the page's first screen and in the JavaScript module; the address takes the naming
// options by their long names; Block list… reads its files as --block does and keeps them across a
// reload until Forget; the Key field's key seeds the runs without going into any address, and the
// end's link carries the key that came from the address; and what the page takes only from its
// controls, or not at all, is refused in its words.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { test } from "node:test";

import * as web from "./support.js";

const world = web.worldOfTests("naming", { withProgram: true });
const moduleFile = process.env.KELDO_JS_MODULE_FILE ?? join(web.sourceDir, "build/jsmodule/package/keldo.js");
if (!existsSync(moduleFile)) {
  console.log(`SKIPPED: no JavaScript module at ${moduleFile} (make jsmodule)`);
  process.exit(77);
}
const { aliases } = await import(pathToFileURL(moduleFile).href);

const sample = readFileSync(join(web.sourceDir, "data/KELDO.DAT"));

// The keys of the man page's test vectors (".\" key vectors"), as the shell reads them, with the
// first three aliases of the sample list it gives for each.
function manPageKeys() {
  const page = readFileSync(join(web.sourceDir, "doc/keldo.1.in"), "utf8").split("\n");
  const start = page.findIndex((line) => line.startsWith(".\\\" key vectors")) + 2;
  const end = page.indexOf(".EE", start);
  return page.slice(start, end).map((line) => {
    const text = line.replace(/\\\(aq/g, "'").replace(/\\\(:e/g, "ë");
    const [, key, aliases3] = /^('[^']*'|\S+)\s+[0-9A-F]{6}\s+(.*)$/.exec(text);
    return { key: key.replace(/^'(.*)'$/, "$1"), first: aliases3.split("; ") };
  });
}

// keldo -n COUNT with `args` on the sample list, in a folder of its own with `files` beside it:
// its aliases.
function nativeAliases(name, count, args, files = {}) {
  const dir = web.folderWith(world, name, { "KELDO.DAT": sample, ...files });
  const result = web.runNative(dir, ["-n", String(count), ...args]);
  assert.equal(result.status, 0, `keldo -n ${args.join(" ")}: ${result.stderr}`);
  return result.stdout.toString("latin1").split("\n").slice(0, count);
}

// The aliases of the first page on the screen, A to P.
async function screenAliases(tab) {
  const rows = await web.readScreen(tab);
  return rows.slice(5, 21).map((row) => row.text.slice(13).trimEnd());
}

// Waits until the screen shows `expected` (the aliases of a page) and the run waits for a key.
async function waitForPage(tab, expected) {
  await tab.waitForFunction((wanted) => {
    const rows = [...document.getElementById("screen").children].slice(5, 21).map((row) => row.textContent.slice(13).trimEnd());
    return document.getElementById("screen").dataset.state === "key-wait" && rows.join("\n") === wanted.join("\n");
  }, { timeout: 10000 }, expected).catch(async (failure) => {
    assert.deepEqual(await screenAliases(tab), expected, failure.message);
  });
}

// Chooses the block lists `files` ({name: text}) through Block list…, as a user does.
async function chooseBlockLists(tab, files) {
  const paths = Object.entries(files).map(([name, text]) => {
    const path = join(world.scratch, name);
    writeFileSync(path, text);
    return path;
  });
  const [chooser] = await Promise.all([tab.waitForFileChooser(), tab.click("label[for=block-file]")]);
  await chooser.accept(paths);
}

const namingOptions = [
  { name: "no naming option", query: "", args: [], module: {} },
  {
    name: "case, ASCII and the most length",
    query: "&case=upper&ascii=1&max-length=14",
    args: ["--case=upper", "--ascii", "--max-length=14"],
    module: { case: "upper", ascii: true, maxLength: 14 },
  },
];

test("the same key gives the same aliases in keldo -n, on the page's first screen and in the module", { timeout: 120000 }, async () => {
  const keys = [...manPageKeys().map(({ key }) => key), "project-x", "日本語のキー 🦊", "a b&c=d+e%"];
  assert.ok(keys.includes("Zoë"), `the man page's keys: ${keys}`);
  for (const { key, first } of manPageKeys()) {
    assert.deepEqual(nativeAliases("vector", 3, ["--key", key]), first, `the man page's vector for ${key}`);
  }
  const tab = await world.browser.newPage();
  tab.setDefaultTimeout(10000);
  for (const options of namingOptions) {
    for (const key of keys) {
      const label = `${key}, ${options.name}`;
      const native = nativeAliases("same-key", 16, ["--key", key, ...options.args]);
      assert.deepEqual(aliases({ list: sample, count: 16, key, ...options.module }), native, `the module: ${label}`);
      await tab.goto(world.url(`?key=${encodeURIComponent(key)}${options.query}`));
      await web.waitForState(tab, "key-wait");
      assert.deepEqual(await screenAliases(tab), native, `the page: ${label}`);
      assert.equal(await tab.$eval("#key", (field) => field.value), key, `the Key field shows the address's key: ${label}`);
    }
  }
  // With a block list, chosen on the page, given to the module as its text.
  const blocked = "# taken already\nwolf\nIron Storm\n*amb*\n";
  await chooseBlockLists(tab, { "taken.txt": blocked });
  for (const key of ["project-x", "Zoë"]) {
    const native = nativeAliases("same-key-blocked", 16, ["--key", key, "--block", "taken.txt", "--case=lower"], { "taken.txt": blocked });
    assert.deepEqual(aliases({ list: sample, count: 16, key, block: blocked, case: "lower" }), native, `the module, blocked: ${key}`);
    await tab.goto(world.url(`?key=${encodeURIComponent(key)}&case=lower`));
    await waitForPage(tab, native);
  }
});

test("a block list opened through Block list… is read as --block reads it, kept across a reload, until Forget", { timeout: 60000 }, async () => {
  const files = { "taken.txt": "skipper\nJade Jonas\n*ston*\n", "more names.txt": "# the team's\nfox\n" };
  const blocked = nativeAliases("blocked", 16, ["--at=12:34:56", "--block", "taken.txt", "--block", "more names.txt"], files);
  const plain = nativeAliases("plain", 16, ["--at=12:34:56"]);
  const one = nativeAliases("one", 16, ["--at=12:34:56", "--block", "taken.txt"], files);
  assert.notDeepEqual(blocked, plain, "the block lists leave aliases out of the first page");

  const tab = await web.openPage(world, "?at=12:34:56");
  await chooseBlockLists(tab, { "taken.txt": files["taken.txt"] });
  await waitForPage(tab, one);
  assert.match(await web.statusText(tab), /^Block list: taken\.txt \(26 bytes\) Forget$/m);
  // More lists, the one of the same name in its place.
  await chooseBlockLists(tab, files);
  await waitForPage(tab, blocked);
  assert.match(await web.statusText(tab), /^Block lists: taken\.txt \(26 bytes\), more names\.txt \(17 bytes\) Forget$/m);

  await tab.reload();
  await waitForPage(tab, blocked);
  assert.match(await web.statusText(tab), /^Block lists: taken\.txt \(26 bytes\), more names\.txt \(17 bytes\) Forget$/m);
  assert.equal(new URL(tab.url()).search, "?at=12:34:56", "the block lists are not in the address");

  await tab.click("#forget-blocks");
  await waitForPage(tab, plain);
  assert.doesNotMatch(await web.statusText(tab), /Block list/);
  await tab.reload();
  await waitForPage(tab, plain);
  assert.doesNotMatch(await web.statusText(tab), /Block list/);
});

test("a block list's refusals name it by its own name, and the control that gave it", { timeout: 60000 }, async () => {
  const cases = [
    { name: "bad rules.txt", text: "wolf\nIron Storm Night\n", state: "ended", status: 2 },
    { name: "all.txt", text: "*a*\n*e*\n*i*\n*o*\n*u*\n*y*\n", state: "prompt", status: 1 },
  ];
  const tab = await web.openPage(world, "?at=12:34:56");
  for (const c of cases) {
    const dir = web.folderWith(world, "refused-block", { "KELDO.DAT": sample, [c.name]: c.text });
    const native = web.runNative(dir, ["--at=12:34:56", "--block", c.name]);
    assert.equal(native.status, c.status, native.stderr);
    const line = native.stderr.split("\n")[0].replace(/with --block ('[^']*'|[^\s:]+)/, "with $1 of the Block list control");
    // The list of the case before forgotten first.
    if (await tab.$("#forget-blocks")) await tab.click("#forget-blocks");
    await web.waitForState(tab, "key-wait");
    await chooseBlockLists(tab, { [c.name]: c.text });
    await tab.waitForFunction((wanted) => document.getElementById("status").textContent.includes(wanted), {}, line)
      .catch(async () => assert.fail(`${c.name}: ${await web.statusText(tab)} lacks ${line}`));
    await web.waitForState(tab, c.state);
    assert.doesNotMatch(await web.statusText(tab), /\/blocks\/|--block/, c.name);
  }
});

test("the Key field's key seeds the runs, stays out of every address, and the end's link names it without showing it", { timeout: 60000 }, async () => {
  const key = "Ünser Geheimnis";
  const keyed = nativeAliases("keyed", 16, ["--key", key, "--case=lower"]);
  const tab = await web.openPage(world, "?at=12:34:56&case=lower");
  assert.equal(await tab.$eval("#key", (field) => field.value), "");
  await tab.type("#key", key);
  await tab.keyboard.press("Enter");
  await waitForPage(tab, keyed);
  // The key contradicts the address's time, which goes; the key goes into no address.
  assert.equal(new URL(tab.url()).search, "?case=lower");
  await tab.reload();
  await waitForPage(tab, keyed);
  assert.equal(await tab.$eval("#key", (field) => field.value), key, "kept for the tab");

  await web.press(tab, ["b", "Escape"]);
  await web.waitForState(tab, "ended");
  const end = await tab.$eval("#end-link", (link) => ({ text: link.textContent, href: link.href }));
  const parameters = new URL(end.href).searchParams;
  assert.deepEqual([...parameters.keys()], ["case"], end.href);
  assert.equal(end.text, "?case=lower shows these pages again from KELDO.DAT, with the key typed in the Key field");
  assert.ok(!end.href.includes(encodeURIComponent(key)) && !(await web.statusText(tab)).includes(key), "the key is not shown");
  // In this tab, the link gives the same pages again.
  await Promise.all([tab.waitForNavigation(), tab.click("#end-link")]);
  await waitForPage(tab, keyed);

  // The address's key is the address's: the field shows it, the end's link carries it for at=.
  await tab.close();
  const addressKey = "project-x";
  const fromAddress = nativeAliases("address-key", 16, ["--key", addressKey, "--case=title", "--max-length=16"]);
  const other = await web.openPage(world, `?key=${addressKey}&case=title&max-length=16`);
  await waitForPage(other, fromAddress);
  assert.equal(await other.$eval("#key", (field) => field.value), addressKey);
  await web.press(other, ["a", "Escape"]);
  await web.waitForState(other, "ended");
  const link = await other.$eval("#end-link", (element) => ({ text: element.textContent, href: element.href }));
  const carried = new URL(link.href).searchParams;
  assert.deepEqual([...carried.keys()].sort(), ["case", "key", "max-length"], link.href);
  assert.equal(carried.get("key"), addressKey);
  assert.match(link.text, /^\?key=project-x&case=title&max-length=16 shows these pages again from KELDO\.DAT$/);
  const again = await world.browser.newPage();
  await again.goto(link.href);
  await waitForPage(again, fromAddress);
  await again.close();

  // Cleared, the field seeds nothing: the clock does, and the address keeps no key.
  await other.bringToFront();
  await other.click("#again");
  await web.waitForState(other, "key-wait");
  await other.click("#key", { clickCount: 3 });
  await other.keyboard.press("Backspace");
  await other.keyboard.press("Enter");
  await other.waitForFunction(() => !location.search.includes("key="));
  assert.equal(new URL(other.url()).search, "?case=title&max-length=16");
});

test("the address takes the naming options by their long names, and refuses format= and block= in the page's words", { timeout: 60000 }, async () => {
  const native = nativeAliases("address", 16, ["--case=lower", "--ascii", "--max-length=20", "--key=project-x"]);
  const tab = await web.openPage(world, "?case=lower&ascii=1&max-length=20&key=project-x");
  assert.deepEqual(await screenAliases(tab), native);
  await tab.close();

  const refusals = [
    { query: "?at=10:00:00&format=csv", parameter: "format=csv", line: "keldo: the page shows the screen; count=, format=, stats, help and version are the command line's" },
    { query: "?at=10:00:00&form=json", parameter: "form=json", line: "keldo: the page shows the screen; count=, format=, stats, help and version are the command line's" },
    { query: "?at=10:00:00&block=taken.txt", parameter: "block=taken.txt", line: "keldo: the page reads the block lists you open with the Block list control, not block=" },
  ];
  for (const { query, parameter, line } of refusals) {
    const refused = await world.browser.newPage();
    await refused.goto(world.url(query));
    await web.waitForState(refused, "refused");
    assert.equal((await web.statusText(refused)).split("\n")[0], line, query);
    assert.equal(await refused.$eval("#notice #mended-address", (link) => link.textContent), `Open the page without ${parameter}`);
    await Promise.all([refused.waitForNavigation(), refused.click("#notice #mended-address")]);
    await web.waitForState(refused, "key-wait");
    assert.equal(new URL(refused.url()).search, "?at=10:00:00", query);
    await refused.close();
  }
});
