// The module's naming options, its key and aliasText()'s format against keldo -n with the same
// options: the same aliases and the same text, byte for byte; the same refusals, in the module's
// terms; and the module's own refusals of values of the wrong type.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { assertPrinted, assertText, blockFileNames, linesOf, moduleUrl, printedText, runNative, scratchFolder, sourceDir } from "./support.mjs";

const { aliases, aliasText } = await import(moduleUrl);

const sample = readFileSync(join(sourceDir, "data/KELDO.DAT"));
const tenWords = ["Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf.", "Rusty@", "Iron", "Velvet", "Storm."];
const utf8Words = ["Zoë", "Björn*", "Ångström.", "Łukasz", "日本*", "東京.", "Ωmega", "Mañana", "e\u0301clair", "Straße."];
const utf8List = linesOf(utf8Words);
// Words with what CSV quotes and JSON escapes: commas, quotes, a control character.
const awkwardWords = ["Smith, John", 'Say "hi"', "Tab\tbed*", "Bell\u0007.", "Plain"];
const awkwardList = Buffer.from('"Smith, John"\r\n"Say ""hi"""\r\n"Tab\tbed*"\r\n"Bell\u0007."\r\nPlain\r\n');
const manyWords = Array.from({ length: 5000 }, (_, i) => `w${i.toString(36)}${i % 7 === 0 ? "*" : i % 11 === 0 ? "." : ""}`);
const blocked = "# taken already\nwolf\nIron Storm\n*amb*\n";

// Each case: the list, the module's options, and the encoding keldo -n's output is read in.
const cases = [
  { name: "a key", list: sample, options: { count: 500, key: "project-x" }, read: "cp437" },
  { name: "a key of UTF-8", list: sample, options: { count: 500, key: "Zoë · 日本 🦊" }, read: "cp437" },
  { name: "a key on a UTF-8 list, with a delimiter", list: utf8List, options: { count: 300, key: "clé", delimiter: "-" }, read: "utf-8" },
  { name: "a key, each alias once", list: linesOf(tenWords), options: { count: 20, key: "k", unique: true }, read: "cp437" },
  { name: "lower case", list: sample, options: { count: 300, at: "12:34:56", case: "lower" }, read: "cp437" },
  { name: "upper case, named in another case", list: utf8List, options: { count: 300, at: "12:34:56", case: "UPPER" }, read: "utf-8" },
  { name: "title case", list: utf8List, options: { count: 300, at: "12:34:56", case: "title" }, read: "utf-8" },
  { name: "as is", list: sample, options: { count: 100, at: "12:34:56", case: "asis" }, read: "cp437" },
  { name: "ASCII of a UTF-8 list", list: utf8List, options: { count: 300, at: "01:02:03", ascii: true }, read: "utf-8" },
  { name: "ASCII of a code page 437 list", list: Buffer.from("Caf\x82\r\nNa\xefve*\r\nTea.\r\nMilk\r\n", "latin1"), options: { count: 50, at: "01:02:03", ascii: true }, read: "cp437" },
  { name: "a most length", list: sample, options: { count: 300, at: "12:34:56", maxLength: 11 }, read: "cp437" },
  { name: "a most length as a bigint and as text", list: sample, options: { count: 300, key: "m", maxLength: 12n }, read: "cp437" },
  { name: "a most length with a delimiter", list: sample, options: { count: 300, at: "12:34:56", maxLength: "12", delimiter: " and " }, read: "cp437" },
  { name: "a block list as one string", list: sample, options: { count: 500, at: "12:34:56", block: blocked }, read: "cp437" },
  { name: "block lists as an array", list: linesOf(tenWords), options: { count: 200, at: "12:34:56", block: ["Night\r\n", "Captain Storm\n# none\n\n*elv*"] }, read: "cp437" },
  { name: "a block list with a byte order mark, of UTF-8", list: utf8List, options: { count: 200, at: "12:34:56", block: "\uFEFFzoe\nÅNGSTRÖM\n*kasz*\n" }, read: "utf-8" },
  { name: "an empty block list", list: sample, options: { count: 100, at: "12:34:56", block: [""] }, read: "cp437" },
  {
    name: "every naming option together, each alias once",
    list: utf8List,
    options: { count: 20, key: "all", block: ["tokyo\n"], case: "lower", ascii: true, maxLength: 15, unique: true },
    read: "utf-8",
  },
  { name: "the naming options on many words", list: linesOf(manyWords), options: { count: 50000, key: "many", case: "upper", block: "*zz*", maxLength: 8 }, read: "cp437" },
  { name: "the naming options on many aliases of the sample list", list: sample, options: { count: 200000, at: "03:04:05", case: "title", block: blocked }, read: "cp437" },
];

// Each case: what aliasText() takes with `format`; keldo -n --format writes UTF-8.
const formatCases = [
  { name: "CSV", list: sample, options: { count: 200, at: "12:34:56", format: "csv" } },
  { name: "JSON", list: sample, options: { count: 200, at: "12:34:56", format: "json" } },
  { name: "text, named", list: sample, options: { count: 50, at: "12:34:56", format: "text" }, read: "cp437" },
  { name: "CSV of no alias: the header alone", list: sample, options: { count: 0, at: "12:34:56", format: "CSV" } },
  { name: "JSON of no alias: nothing", list: sample, options: { count: 0, at: "12:34:56", format: "json" } },
  { name: "CSV of a UTF-8 list, with a key", list: utf8List, options: { count: 300, key: "Zoë", format: "csv" } },
  { name: "JSON of a code page 437 list, shown as its characters", list: Buffer.from("Caf\x82\r\n\xe1\xe2\xe3*\r\nTea.\r\n\x01Odd\r\n", "latin1"), options: { count: 100, at: "12:00", format: "json" } },
  { name: "CSV that quotes", list: awkwardList, options: { count: 200, at: "12:00", format: "csv", delimiter: "," } },
  { name: "JSON that escapes", list: awkwardList, options: { count: 200, at: "12:00", format: "json", delimiter: "\"\\\u001b" } },
  { name: "JSON under the naming options", list: utf8List, options: { count: 300, key: "j", format: "json", case: "upper", ascii: true, block: "łukasz" } },
  { name: "CSV of many aliases", list: linesOf(manyWords), options: { count: 100000, key: "csv", format: "csv" } },
];

describe("the naming options, the key and the format against keldo -n", () => {
  let scratch;
  before(() => {
    scratch = scratchFolder();
  });
  after(() => scratch.remove());

  for (const c of cases) {
    test(c.name, { timeout: 60_000 }, () => {
      const native = runNative(scratch.path, c.list, c.options);
      assert.equal(native.status, 0, native.stderr);
      const printed = printedText(native.stdout, c.read);
      assertPrinted(aliases({ list: c.list, ...c.options }), printed);
      assertText(aliasText({ list: c.list, ...c.options }), printed);
    });
  }

  test("words take the naming options as the list of them does", () => {
    const options = { count: 300, key: "words", block: ["zoë"], case: "title", maxLength: 14 };
    const native = runNative(scratch.path, utf8List, options);
    assert.equal(native.status, 0, native.stderr);
    assertPrinted(aliases({ words: utf8Words, ...options }), printedText(native.stdout, "utf-8"));
  });

  for (const c of formatCases) {
    test(`format: ${c.name}`, { timeout: 60_000 }, () => {
      const native = runNative(scratch.path, c.list, c.options);
      assert.equal(native.status, 0, native.stderr);
      assertText(aliasText({ list: c.list, ...c.options }), printedText(native.stdout, c.read ?? "utf-8"));
    });
  }

  test("the same key gives the same aliases, call after call; another key others", () => {
    const first = aliases({ list: sample, count: 64, key: "again" });
    assert.deepEqual(aliases({ list: sample, count: 64, key: "again", case: "asis" }), first);
    assert.notDeepEqual(aliases({ list: sample, count: 64, key: "Again" }), first);
  });
});

// keldo's line as the module says it: its options, its list and its block files named as a call
// names them. Written out for the lines of the cases below.
function inModuleTerms(line, block) {
  let said = line
    .replace(/ for --(case|format|key):/, " for $1:")
    .replace(" for --max-length:", " for maxLength:")
    .replace(/^--key and --at /, "key and at ")
    .replace("--max-length=", "maxLength: ")
    .replace("--case=", "case: ")
    .replace("--ascii", "ascii: true")
    .replace(/^KELDO\.DAT:/, "list:")
    .replace("the --key text", "the key text");
  blockFileNames(block).forEach((name, i) => {
    const named = typeof block === "string" ? "block" : `block[${i}]`;
    said = said.replace(`--block ${name}`, named).replace(new RegExp(`(^| )${name.replace(".", "\\.")}:`), `$1${named}:`);
  });
  return said;
}

describe("the naming options refused as keldo -n refuses them", () => {
  let scratch;
  before(() => {
    scratch = scratchFolder();
  });
  after(() => scratch.remove());

  const failures = [
    { name: "a case it does not know", options: { case: "sideways" }, thrown: "RangeError" },
    { name: "a most length of 0", options: { maxLength: 0 }, thrown: "RangeError" },
    { name: "a most length that is no whole number", options: { maxLength: 2.5 }, thrown: "RangeError" },
    { name: "a most length of digits beyond any", options: { maxLength: "18446744073709551616" }, thrown: "RangeError" },
    { name: "an empty key", options: { key: "" }, thrown: "RangeError" },
    { name: "a key with a time", options: { key: "k", at: "12:00" }, thrown: "RangeError" },
    { name: "a format it does not know", options: { format: "xml" }, thrown: "RangeError", textOnly: true },
    { name: "a rule of three words, in one string", options: { block: "wolf\nIron Storm Night\n" }, thrown: "RangeError" },
    { name: "a rule of three words, in the second text", options: { block: ["wolf", "ok\n\n# no\nStorm *x*"] }, thrown: "RangeError" },
    { name: "an asterisk at one end of a rule", options: { block: ["*amb"] }, thrown: "RangeError" },
    { name: "naming options that leave no alias", options: { maxLength: 3 }, thrown: "NO_ALIAS" },
    { name: "a block list that leaves no alias", options: { block: ["*a*", "*e*\n*i*\n*o*\n*u*\n*y*"], case: "lower" }, thrown: "NO_ALIAS" },
    { name: "ASCII of a list without it", list: linesOf(["日本", "東京", "Ωmega"]), options: { ascii: true }, thrown: "NO_ALIAS" },
  ];
  for (const c of failures) {
    test(c.name, { timeout: 60_000 }, () => {
      const list = c.list ?? sample;
      const native = runNative(scratch.path, list, { count: 5, ...c.options });
      assert.notEqual(native.status, 0, "keldo -n did not fail");
      const line = native.stderr.split("\n")[0];
      assert.match(line, /^keldo: /);
      const message = inModuleTerms(line.slice("keldo: ".length), c.options.block);
      for (const call of c.textOnly ? [aliasText] : [aliases, aliasText]) {
        assert.throws(() => call({ list, count: 5, ...c.options }), (error) => {
          if (c.thrown === "RangeError") {
            assert.equal(error.constructor, RangeError);
            assert.equal(error.code, undefined);
          } else {
            assert.equal(error.constructor, Error);
            assert.equal(error.code, c.thrown);
          }
          assert.equal(error.message, message);
          assert.doesNotMatch(error.message.replace(/'[^']*'/g, ""), /--[a-z]|(^|\s)-[a-z]\b|KELDO\.DAT|block\d*\.txt|\/block\//);
          return true;
        }, call.name);
      }
    });
  }

  test("a call after a refused block text starts afresh", () => {
    assert.throws(() => aliases({ list: sample, block: ["a b c"] }), RangeError);
    assert.deepEqual(aliases({ list: sample, count: 20, at: "12:34:56" }), aliases({ list: sample, count: 20, at: "12:34:56", block: [] }));
  });
});

describe("the naming options refused for their type", () => {
  const list = "a\r\nb\r\n";
  const misuses = [
    { name: "a key that is no string", call: () => aliases({ list, key: 42 }), message: "key must be a string" },
    { name: "a case that is no string", call: () => aliases({ list, case: true }), message: "case must be a string" },
    { name: "ascii that is no boolean", call: () => aliasText({ list, ascii: "yes" }), message: "ascii must be true or false" },
    { name: "a most length of no type it takes", call: () => aliases({ list, maxLength: [12] }), message: "maxLength must be a number, a bigint or a string of digits" },
    { name: "a most length of null", call: () => aliases({ list, maxLength: null }), message: "maxLength must be a number, a bigint or a string of digits" },
    { name: "a block that is no text", call: () => aliases({ list, block: Buffer.from("wolf") }), message: "block must be a string or an array of strings" },
    { name: "a block text that is no string", call: () => aliasText({ list, block: ["wolf", 7] }), message: "block[1] is not a string" },
    { name: "a format that is no string", call: () => aliasText({ list, format: 1 }), message: "format must be a string" },
    { name: "a format for the aliases", call: () => aliases({ list, format: "csv" }), message: "format is aliasText()'s: aliases() gives the aliases themselves" },
  ];
  for (const c of misuses) {
    test(c.name, () => assert.throws(c.call, { name: "TypeError", message: c.message }));
  }
});
