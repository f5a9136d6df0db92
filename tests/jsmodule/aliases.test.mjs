// The module's aliases against those keldo -n prints for the same list, count and second.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { asPrinted, assertPrinted, assertText, linesOf, moduleUrl, printedText, runNative, scratchFolder, sourceDir } from "./support.mjs";

const { aliases, aliasText } = await import(moduleUrl);

const sample = readFileSync(join(sourceDir, "data/KELDO.DAT"));
const tenWords = ["Amber", "Captain*", "Silent.", "Night", "Doctor*", "Wolf.", "Rusty@", "Iron", "Velvet", "Storm."];
const utf8Words = ["Zoë", "Björn*", "Ångström.", "Łukasz", "日本*", "東京.", "🦊", "Mañana", "e\u0301clair", "Ωmega."];
// Every byte from 80h to FFh in a word of code page 437, a few to a word.
const cp437Words = Array.from({ length: 32 }, (_, i) => Buffer.from([0x80 + 4 * i, 0x81 + 4 * i, 0x82 + 4 * i, 0x83 + 4 * i]));
const cp437List = Buffer.concat([...cp437Words.map((word) => Buffer.concat([word, Buffer.from("\r\n")])), Buffer.from("Plain\r\nLead*\r\n")]);
// Lists of `count` different words, some of them lead or tail words.
const numberedWords = (count) => Array.from({ length: count }, (_, i) => `w${i.toString(36)}${i % 7 === 0 ? "*" : i % 11 === 0 ? "." : ""}`);
// The most words KELDO.DAT holds: most of a long run's aliases are new ones.
const manyWords = numberedWords(16383);
// Words of one to seven CJK characters, 600 of them, about 7 KiB of UTF-8: each character one
// UTF-16 code unit and three bytes.
const cjkWords = Array.from({ length: 600 }, (_, i) => String.fromCodePoint(...Array.from({ length: (i % 7) + 1 }, (_, k) => 0x4e00 + 7 * i + k)));
// Words that begin with U+FEFF, as does each alias of them, the first of each batch too: after the
// list's own byte order mark, which is not part of its first word.
const bomWords = ["\uFEFFAmber", "\uFEFFNight*", "\uFEFFIron."];
const bomList = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), linesOf(bomWords)]);
// Every byte from 80h to FFh after a letter, one a line.
const highBytes = Buffer.concat(Array.from({ length: 128 }, (_, i) => Buffer.from([0x78, 0x80 + i, 0x0d, 0x0a])));

// Each case: the list (bytes or text) as keldo reads it, the module's options, and the encoding
// keldo -n's output is read in.
const listCases = [
  { name: "the sample list", list: sample, options: { count: 1000, at: "12:34:56" }, read: "cp437" },
  { name: "the sample list just before midnight", list: sample, options: { count: 100, at: "23:59:59.50" }, read: "cp437" },
  { name: "the sample list at midnight, one digit of hour", list: sample, options: { count: 40, at: "0:00" }, read: "cp437" },
  { name: "the sample list at 09:05:07.49", list: sample, options: { count: 40, at: "09:05:07.49" }, read: "cp437" },
  { name: "one page by default", list: sample, options: { at: "12:34:56" }, read: "cp437" },
  { name: "the ten-word list", list: linesOf(tenWords), options: { count: 64, at: "12:34:56" }, read: "cp437" },
  { name: "lines ended by LF alone, with lf", list: linesOf(tenWords, "\n"), options: { count: 64, at: "01:02:03", lf: true }, read: "cp437" },
  { name: "a UTF-8 list", list: linesOf(utf8Words), options: { count: 500, at: "13:14:15" }, read: "utf-8" },
  { name: "a UTF-8 list named UTF-8", list: linesOf(utf8Words), options: { count: 500, at: "13:14:15", encoding: "UTF-8" }, read: "utf-8" },
  { name: "a UTF-8 list read as code page 437", list: linesOf(utf8Words), options: { count: 500, at: "13:14:15", encoding: "cp437" }, read: "cp437" },
  { name: "every code of code page 437 beyond ASCII", list: cp437List, options: { count: 500, at: "20:20:20" }, read: "cp437" },
  {
    name: "quoted items, commas, blanks, tabs, NUL and the end mark",
    list: Buffer.from('"Smith, John"\r\n  Doe*  ,\t"Roe.\r\n"two\r\nlines"\r\nA\0B\r\n"  padded  "\r\nlast\x1Aunread\r\n', "latin1"),
    options: { count: 200, at: "08:00:00" },
    read: "cp437",
  },
  { name: "a byte order mark", list: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), linesOf(tenWords)]), options: { count: 64, at: "12:00" }, read: "utf-8" },
  { name: "count 0", list: sample, options: { count: 0, at: "12:34:56" }, read: "cp437" },
  { name: "count as text", list: sample, options: { count: "25", at: "12:34:56" }, read: "cp437" },
  { name: "count as a bigint", list: sample, options: { count: 25n, at: "12:34:56" }, read: "cp437" },
  { name: "16 383 different words, 300 000 aliases", list: linesOf(manyWords), options: { count: 300000, at: "17:18:19" }, read: "cp437" },
  { name: "the sample list, 600 000 aliases", list: sample, options: { count: 600000, at: "06:07:08" }, read: "cp437" },
  { name: "700 words, 300 000 aliases", list: linesOf(numberedWords(700)), options: { count: 300000, at: "07:08:09" }, read: "cp437" },
  { name: "900 words, 300 000 aliases", list: linesOf(numberedWords(900)), options: { count: 300000, at: "07:08:09" }, read: "cp437" },
  { name: "more words than KELDO.DAT holds, as --list takes them", list: linesOf(numberedWords(40000)), options: { count: 50000, at: "21:22:23" }, read: "cp437" },
  { name: "the most words a list holds", list: Buffer.alloc(2 ** 24 - 1, ","), options: { count: 16, at: "12:00" }, read: "cp437" },
  { name: "ISO 8859-1, every byte beyond ASCII", list: highBytes, options: { count: 2000, at: "14:15:16", encoding: "latin1" }, read: "utf-8" },
  { name: "code page 1252, every byte beyond ASCII", list: highBytes, options: { count: 2000, at: "14:15:16", encoding: "cp1252" }, read: "utf-8" },
  { name: "code page 1252 named windows-1252", list: highBytes, options: { count: 100, at: "14:15:16", encoding: "Windows-1252" }, read: "utf-8" },
  { name: "a UTF-8 list read as ISO 8859-1", list: linesOf(utf8Words), options: { count: 500, at: "13:14:15", encoding: "latin1" }, read: "utf-8" },
  { name: "a delimiter", list: sample, options: { count: 500, at: "12:34:56", delimiter: "-" }, read: "cp437" },
  { name: "an empty delimiter", list: sample, options: { count: 500, at: "12:34:56", delimiter: "" }, read: "cp437" },
  { name: "a delimiter of UTF-8 on a UTF-8 list", list: linesOf(utf8Words), options: { count: 500, at: "13:14:15", delimiter: " · 🦊 " }, read: "utf-8" },
  { name: "a delimiter on many words", list: linesOf(manyWords), options: { count: 20000, at: "12:34:56", delimiter: "_and_" }, read: "cp437" },
  { name: "unique aliases", list: sample, options: { count: 20000, at: "12:34:56", unique: true }, read: "cp437" },
  { name: "unique aliases with a delimiter", list: linesOf(tenWords), options: { count: 20, at: "12:34:56", unique: true, delimiter: "+" }, read: "cp437" },
  { name: "unique aliases of many words", list: linesOf(manyWords), options: { count: 100000, at: "12:34:56", unique: true }, read: "cp437" },
  { name: "words that begin with U+FEFF", list: bomList, options: { count: 64, at: "12:00" }, read: "utf-8" },
];

// Each case: the module's words, and the list file that holds them for keldo.
const wordCases = [
  { name: "the ten words", words: tenWords, list: linesOf(tenWords), options: { count: 64, at: "12:34:56" }, read: "cp437" },
  { name: "UTF-8 words", words: utf8Words, list: linesOf(utf8Words), options: { count: 300, at: "13:14:15" }, read: "utf-8" },
  {
    name: "words that a list holds only in quotes",
    words: ["Smith, John", "  padded  ", '\tleading tab', "Doe*", "Roe."],
    list: Buffer.from('"Smith, John"\r\n"  padded  "\r\n"\tleading tab"\r\nDoe*\r\nRoe.\r\n'),
    options: { count: 100, at: "10:10:10" },
    read: "cp437",
  },
  { name: "empty words and bare markers", words: ["", "*", ".", "", "x"], list: linesOf(["", "*", ".", "", "x"]), options: { count: 100, at: "11:11:11" }, read: "cp437" },
  { name: "UTF-8 words read as ISO 8859-1", words: utf8Words, list: linesOf(utf8Words), options: { count: 300, at: "13:14:15", encoding: "latin1" }, read: "utf-8" },
  { name: "UTF-8 words read as code page 437", words: utf8Words, list: linesOf(utf8Words), options: { count: 300, at: "13:14:15", encoding: "cp437" }, read: "cp437" },
  { name: "more words than KELDO.DAT holds", words: numberedWords(20000), list: linesOf(numberedWords(20000)), options: { count: 30000, at: "15:16:17" }, read: "cp437" },
  { name: "CJK words", words: cjkWords, list: linesOf(cjkWords), options: { count: 2000, at: "16:17:18" }, read: "utf-8" },
  { name: "words that begin with U+FEFF", words: bomWords, list: bomList, options: { count: 64, at: "12:00" }, read: "utf-8" },
  { name: "words with a delimiter, each once", words: tenWords, list: linesOf(tenWords), options: { count: 30, at: "12:34:56", delimiter: " & ", unique: true }, read: "cp437" },
];

describe("aliases() against keldo -n", () => {
  let scratch;
  before(() => {
    scratch = scratchFolder();
  });
  after(() => scratch.remove());

  for (const c of listCases) {
    test(`list: ${c.name}`, { timeout: 60_000 }, () => {
      const native = runNative(scratch.path, c.list, c.options);
      assert.equal(native.status, 0, native.stderr);
      const printed = printedText(native.stdout, c.read);
      const given = aliases({ list: c.list, ...c.options });
      assert.equal(given.length, Number(c.options.count ?? 16));
      // Compared as printed: an alias may hold a line end of a quoted item.
      assertPrinted(given, printed);
      assertText(aliasText({ list: c.list, ...c.options }), printed);
    });
  }

  for (const c of wordCases) {
    test(`words: ${c.name}`, { timeout: 60_000 }, () => {
      const native = runNative(scratch.path, c.list, c.options);
      assert.equal(native.status, 0, native.stderr);
      const printed = printedText(native.stdout, c.read);
      assertPrinted(aliases({ words: c.words, ...c.options }), printed);
      assertText(aliasText({ words: c.words, ...c.options }), printed);
    });
  }

  test("a list as text is its UTF-8 bytes; bytes may be any view of a buffer", () => {
    const options = { count: 200, at: "13:14:15" };
    const expected = aliases({ list: linesOf(utf8Words), ...options });
    assert.deepEqual(aliases({ list: linesOf(utf8Words).toString("utf8"), ...options }), expected);
    const padded = Buffer.concat([Buffer.from("junk,junk,"), linesOf(utf8Words), Buffer.from("more,junk")]);
    const view = new Uint8Array(padded.buffer, padded.byteOffset + 10, padded.length - 19);
    assert.deepEqual(aliases({ list: view, ...options }), expected);
    const copy = view.slice();
    assert.deepEqual(aliases({ list: copy.buffer, ...options }), expected);
    assert.deepEqual(aliases({ list: new DataView(copy.buffer), ...options }), expected);
  });

  test("without at, the clock's second, as keldo -n reads it", { timeout: 60_000 }, () => {
    // The local time, rounded to the second as the seeding rounds it, before and after the call:
    // the aliases are those of one of those seconds.
    const second = (date) => {
      const rounded = new Date(date.getTime() + 500);
      // The last half second of the day rounds to 24:00:00, which only 23:59:59.50 names.
      if (rounded.getDate() !== date.getDate()) return "23:59:59.50";
      return [rounded.getHours(), rounded.getMinutes(), rounded.getSeconds()].map((n) => String(n).padStart(2, "0")).join(":");
    };
    const before = second(new Date());
    const given = aliases({ list: sample, count: 50 });
    const candidates = new Set([before, second(new Date())]);
    const pages = [...candidates].map((at) => printedText(runNative(scratch.path, sample, { count: 50, at }).stdout, "cp437"));
    assert.ok(pages.includes(asPrinted(given)), `not the aliases of ${[...candidates].join(" or ")}`);
  });

  test("one call after another starts afresh", () => {
    const first = aliases({ list: sample, count: 30, at: "12:34:56" });
    aliases({ words: tenWords, count: 5000, at: "07:07:07" });
    assert.throws(() => aliases({ list: "", count: 5 }));
    assert.deepEqual(aliases({ list: sample, count: 30, at: "12:34:56" }), first);
  });
});
