// What the module throws: for what keldo -n refuses, the line it writes on standard error in the
// module's terms (its options and its list as a call names them), as a RangeError for a value or
// an Error with the code of what the list gives; and the module's own refusals of what is not a
// call at all (TypeError) or of a count it cannot hold (RangeError).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { linesOf, moduleUrl, runNative, scratchFolder, sourceDir } from "./support.mjs";

const { aliases, aliasText } = await import(moduleUrl);

const sample = readFileSync(join(sourceDir, "data/KELDO.DAT"));
// One word more than a list may hold: empty items, each ended by its comma.
const tooMany = Buffer.alloc(2 ** 24, ",");
const longWord = "x".repeat(32767);
const halfLong = "y".repeat(16400);
// A thousand different words of a thousand letters: a hundred million of their aliases take
// hundreds of gigabytes.
const longWords = Array.from({ length: 1000 }, (_, i) => `${i}`.padEnd(1000, "x"));
const tenWords = ["Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf.", "Rusty@", "Iron", "Velvet", "Storm."];

// Each case: the list, given to the module as a list (bytes) or as words, the options, and what is
// thrown: a RangeError, or an Error with the code named.
const failures = [
  { name: "a time out of range", list: sample, options: { at: "25:00" }, thrown: "RangeError" },
  { name: "a time without its second's second digit", list: sample, options: { at: "12:34:5" }, thrown: "RangeError" },
  { name: "a time that is no time", list: sample, options: { at: "noon" }, thrown: "RangeError" },
  { name: "an empty time", list: sample, options: { at: "" }, thrown: "RangeError" },
  { name: "a negative count", list: sample, options: { count: -1 }, thrown: "RangeError" },
  { name: "a fractional count", list: sample, options: { count: 1.5 }, thrown: "RangeError" },
  { name: "a count beyond any", list: sample, options: { count: 1e21 }, thrown: "RangeError" },
  { name: "a count that is no number", list: sample, options: { count: "ten" }, thrown: "RangeError" },
  { name: "a count as text beyond any", list: sample, options: { count: "18446744073709551616" }, thrown: "RangeError" },
  { name: "an unknown encoding", list: sample, options: { encoding: "latin9" }, thrown: "RangeError" },
  { name: "an empty list", list: Buffer.alloc(0), options: { count: 5 }, thrown: "NO_ALIAS" },
  { name: "an empty list, count 0", list: Buffer.alloc(0), options: { count: 0 }, thrown: "NO_ALIAS" },
  { name: "one word", list: linesOf(["Solo"]), options: {}, thrown: "NO_ALIAS" },
  { name: "only excluded words", list: linesOf(["Gone@", "Away@", "Out@"]), options: {}, thrown: "NO_ALIAS" },
  { name: "only lead words", list: linesOf(["Lord*", "Lady*"]), options: {}, thrown: "NO_ALIAS" },
  { name: "only tail words", list: linesOf(["Smith.", "Jones."]), options: {}, thrown: "NO_ALIAS" },
  { name: "lines ended by LF alone, without lf", list: linesOf(["Amber", "Night", "Iron"], "\n"), options: {}, thrown: "NO_ALIAS" },
  {
    name: "invalid UTF-8 named UTF-8",
    list: Buffer.from([0x41, 0x0d, 0x0a, 0x42, 0x82, 0x0d, 0x0a, 0x43, 0x0d, 0x0a]),
    options: { encoding: "utf-8" },
    thrown: "BAD_LIST",
  },
  { name: "blanks where a word should begin", list: Buffer.from("Amber\r\nNight\r\n   "), options: {}, thrown: "BAD_LIST" },
  { name: "a word of 32 767 bytes", list: linesOf(["Amber", longWord, "Night"]), options: {}, thrown: "BAD_LIST" },
  { name: "16 777 216 words", list: tooMany, options: {}, thrown: "BAD_LIST" },
  { name: "two words too long to stand together", list: linesOf([halfLong, `${halfLong}z`]), options: { count: 1, at: "12:00" }, thrown: "ALIAS_TOO_LONG" },
  { name: "words: one word", words: ["Solo"], list: linesOf(["Solo"]), options: {}, thrown: "NO_ALIAS" },
  { name: "words: 16 777 216 of them", words: new Array(2 ** 24).fill(""), list: tooMany, options: {}, thrown: "BAD_LIST" },
  { name: "words: one of 32 767 bytes", words: ["Amber", longWord, "Night"], list: linesOf(["Amber", longWord, "Night"]), options: {}, thrown: "BAD_LIST" },
  { name: "words: only lead words", words: ["Lord*", "Lady*"], list: linesOf(["Lord*", "Lady*"]), options: {}, thrown: "NO_ALIAS" },
  { name: "fewer different aliases than asked for", list: linesOf(["Amber", "Night", "Iron"]), options: { count: 100, unique: true, at: "12:00" }, thrown: "TOO_FEW_DIFFERENT" },
  { name: "fewer different aliases, some alike", list: linesOf(["Amber", "Amber", "Night"]), options: { count: 10, unique: true, at: "12:00" }, thrown: "TOO_FEW_DIFFERENT" },
  { name: "words: fewer different aliases than asked for", words: tenWords, list: linesOf(tenWords), options: { count: 1000, unique: true, at: "12:00" }, thrown: "TOO_FEW_DIFFERENT" },
  { name: "a time with characters beyond ASCII", list: sample, options: { at: "día" }, thrown: "RangeError" },
  { name: "an encoding with a control character", list: sample, options: { encoding: "utf\u001b8" }, thrown: "RangeError" },
];

// keldo's line for a failure as the module says it: its options and its list named as a call
// names them. Written out for the lines of the cases above.
function inModuleTerms(line, listName) {
  return line
    .replace(/ for --(at|count|encoding):/, " for $1:")
    .replace("--encoding=", "encoding: ")
    .replace("--lf reads", "lf: true reads")
    .replace(/^KELDO\.DAT:/, `${listName}:`);
}

describe("aliases() throws what keldo -n says", () => {
  let scratch;
  before(() => {
    scratch = scratchFolder();
  });
  after(() => scratch.remove());

  for (const c of failures) {
    test(c.name, { timeout: 60_000 }, () => {
      const native = runNative(scratch.path, c.list, c.options);
      assert.notEqual(native.status, 0, "keldo -n did not fail");
      const line = native.stderr.split("\n")[0];
      assert.match(line, /^keldo: /);
      const given = c.words !== undefined ? { words: c.words } : { list: c.list };
      const message = inModuleTerms(line.slice("keldo: ".length), c.words !== undefined ? "words" : "list");
      for (const call of [aliases, aliasText]) {
        assert.throws(() => call({ ...given, ...c.options }), (error) => {
          if (c.thrown === "RangeError") {
            assert.equal(error.constructor, RangeError);
            assert.equal(error.code, undefined);
          } else {
            assert.equal(error.constructor, Error);
            assert.equal(error.code, c.thrown);
          }
          assert.equal(error.message, message);
          // Nothing of the command line, outside what the message quotes.
          assert.doesNotMatch(error.message.replace(/'[^']*'/g, ""), /--[a-z]|(^|\s)-[a-z]\b|KELDO\.DAT/);
          return true;
        }, call.name);
      }
    });
  }
});

describe("aliases() refuses what is no call it can make", () => {
  const misuses = [
    { name: "no options", call: () => aliases(), message: "aliases() takes an object of options" },
    { name: "no options for the text", call: () => aliasText(null), message: "aliasText() takes an object of options" },
    { name: "an option the text does not know", call: () => aliasText({ list: "a\r\nb\r\n", lines: true }), message: "unknown option 'lines'" },
    { name: "neither words nor list", call: () => aliases({ count: 3 }), message: "give either words or list" },
    { name: "both words and list", call: () => aliases({ words: ["a", "b"], list: "a\r\nb\r\n" }), message: "give either words or list" },
    { name: "an option it does not know", call: () => aliases({ list: "a\r\nb\r\n", cout: 3 }), message: "unknown option 'cout'" },
    { name: "words that are no array", call: () => aliases({ words: "a b" }), message: "words must be an array of strings" },
    { name: "a word that is no string", call: () => aliases({ words: ["a", 2] }), message: "words[1] is not a string" },
    { name: "a list that is no text or bytes", call: () => aliases({ list: 42 }), message: "list must be a string, an ArrayBuffer or a typed array (such as a Buffer)" },
    { name: "lf that is no boolean", call: () => aliases({ list: "a\nb\n", lf: "yes" }), message: "lf must be true or false" },
    { name: "unique that is no boolean", call: () => aliases({ list: "a\r\nb\r\n", unique: 1 }), message: "unique must be true or false" },
    { name: "a delimiter that is no string", call: () => aliases({ list: "a\r\nb\r\n", delimiter: 0 }), message: "delimiter must be a string" },
    { name: "a count of no type it takes", call: () => aliases({ list: "a\r\nb\r\n", count: {} }), message: "count must be a number, a bigint or a string of digits" },
    { name: "a count of null", call: () => aliasText({ list: "a\r\nb\r\n", count: null }), message: "count must be a number, a bigint or a string of digits" },
    { name: "a time that is no string", call: () => aliases({ list: "a\r\nb\r\n", at: 1230 }), message: "at must be a string" },
    { name: "an encoding that is no string", call: () => aliases({ list: "a\r\nb\r\n", encoding: 437 }), message: "encoding must be a string" },
    {
      name: "more aliases than an array holds",
      call: () => aliases({ list: "a\r\nb\r\n", count: 2 ** 32 }),
      error: "RangeError",
      message: "count 4294967296 is more aliases than a JavaScript array holds (134217725)",
    },
    {
      name: "more aliases than V8 keeps in an array, as a bigint, of repeated aliases",
      call: () => aliases({ list: sample, count: 1_000_000_000n }),
      error: "RangeError",
      message: "count 1000000000 is more aliases than a JavaScript array holds (134217725)",
    },
    {
      name: "more aliases than the heap has room for",
      call: () => aliases({ words: longWords, count: 100_000_000 }),
      error: "RangeError",
      message: /^count 100000000: so many aliases take about \d+ bytes, more than the JavaScript heap has room for \(\d+ bytes left\)$/,
    },
    {
      name: "a text longer than a string holds",
      call: () => aliasText({ list: sample, count: "600000000" }),
      error: "RangeError",
      message: "count 600000000: the text of so many aliases is longer than a JavaScript string holds (536870888 UTF-16 code units)",
    },
  ];
  for (const c of misuses) {
    test(c.name, () => assert.throws(c.call, { name: c.error ?? "TypeError", message: c.message }));
  }
});
