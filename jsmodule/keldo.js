// KELDO's aliases for JavaScript programs, in Node and in the browser: the program's own word list
// reader and generator, compiled to WebAssembly (core.wasm, loaded from beside this file), give
// the aliases that `keldo -n` prints for the same list, count and second, as strings (aliases())
// or as the text it writes (aliasText()). keldo.d.ts declares the options and the errors.
import createCore from "./core.js";

const wasmFile = new URL("core.wasm", import.meta.url);
const inNode = typeof process === "object" && process.versions?.node !== undefined;

// Node reads the file; a browser fetches it from where this module came from.
async function loadCore() {
  if (inNode) {
    const { readFile } = await import("node:fs/promises");
    return createCore({ wasmBinary: await readFile(wasmFile) });
  }
  return createCore();
}

// What the JavaScript heap has left, in bytes, and the bytes of a reference in it: Node says
// both; Chromium says what its heap may grow to; elsewhere (a runtime that only looks like Node
// included) there is no telling, and no limit is taken.
async function loadHeap() {
  if (inNode) {
    try {
      const { getHeapStatistics } = await import("node:v8");
      const compressed = process.config?.variables?.v8_enable_pointer_compression;
      const reference = compressed === 0 || compressed === false ? 8 : 4;
      if (getHeapStatistics().total_available_size > 0) return { room: () => getHeapStatistics().total_available_size, reference };
    } catch {
      // No heap statistics to go by.
    }
  }
  const memory = globalThis.performance?.memory;
  if (memory?.jsHeapSizeLimit === undefined) return { room: () => Infinity, reference: 4 };
  return { room: () => memory.jsHeapSizeLimit - memory.usedJSHeapSize, reference: 4 };
}

const core = await loadCore();
const heap = await loadHeap();

const encoder = new TextEncoder();
// A byte order mark at the start of an alias is part of its first word.
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

// A slot of a batch whose alias brings its text (AliasBatch::newText).
const newText = 2 ** 31;
// The most elements an array of V8 (Node, Chromium) holds, and the most UTF-16 code units of one
// of its strings; other engines hold as many or more.
const longestArray = 2 ** 27 - 3;
const longestString = 2 ** 29 - 24;
// An array of up to this many elements keeps them in one block from the start; a longer result
// is made of such blocks and joined at the end.
const blockLength = 2 ** 25;

const optionNames = new Set([
  "words", "list", "count", "at", "lf", "encoding", "delimiter", "unique",
  "key", "format", "block", "case", "ascii", "maxLength",
]);

// The bytes a list is given as: a string as its UTF-8 bytes, as an editor saves it today; bytes
// as they are.
function listBytes(list) {
  if (typeof list === "string") return encoder.encode(list);
  if (list instanceof ArrayBuffer) return new Uint8Array(list);
  if (ArrayBuffer.isView(list)) return new Uint8Array(list.buffer, list.byteOffset, list.byteLength);
  throw new TypeError("list must be a string, an ArrayBuffer or a typed array (such as a Buffer)");
}

// The words' UTF-8 bytes one after another, and the length of each.
function wordBytes(words) {
  if (!Array.isArray(words)) throw new TypeError("words must be an array of strings");
  const lengths = new Uint32Array(words.length);
  let bytes = new Uint8Array(1024);
  let used = 0;
  for (let i = 0; i < words.length; ++i) {
    const word = words[i];
    if (typeof word !== "string") throw new TypeError(`words[${i}] is not a string`);
    // A UTF-16 code unit takes at most three bytes of UTF-8.
    if (used + 3 * word.length > bytes.length) {
      const larger = new Uint8Array(Math.max(2 * bytes.length, used + 3 * word.length));
      larger.set(bytes.subarray(0, used));
      bytes = larger;
    }
    used += lengths[i] = encoder.encodeInto(word, bytes.subarray(used)).written;
  }
  return { bytes: bytes.subarray(0, used), lengths };
}

// The block texts as UTF-8, each one block file's text; and whether they came as an array, which
// the messages name them by (block[0] or block).
function blockTexts(block) {
  if (block === undefined) return { texts: [], array: true };
  if (typeof block === "string") return { texts: [encoder.encode(block)], array: false };
  if (!Array.isArray(block)) throw new TypeError("block must be a string or an array of strings");
  return {
    texts: block.map((text, i) => {
      if (typeof text !== "string") throw new TypeError(`block[${i}] is not a string`);
      return encoder.encode(text);
    }),
    array: true,
  };
}

// The command line of `keldo -n` that the options stand for, for a call that gives the aliases'
// text (`asText`) or the aliases. Each value of the right type goes to the program's own option
// parser, which takes it or turns it down (a RangeError, in the module's terms: see
// src/jsmodule/call_failures.h).
function commandLine(options, asText) {
  const { count = 16, at, key, lf = false, encoding, delimiter, unique = false } = options;
  const { case: letterCase, ascii = false, maxLength, format } = options;
  for (const [name, value] of [["count", count], ["maxLength", maxLength]]) {
    if (value !== undefined && !["number", "bigint", "string"].includes(typeof value)) {
      throw new TypeError(`${name} must be a number, a bigint or a string of digits`);
    }
  }
  if (format !== undefined && !asText) {
    throw new TypeError("format is aliasText()'s: aliases() gives the aliases themselves");
  }
  const argumentsGiven = [`--count=${count}`];
  const valued = [["at", at], ["key", key], ["encoding", encoding], ["delimiter", delimiter], ["case", letterCase],
    ["max-length", maxLength], ["format", format]];
  for (const [name, value] of valued) {
    if (value === undefined) continue;
    if (typeof value !== "string" && name !== "max-length") throw new TypeError(`${name} must be a string`);
    argumentsGiven.push(`--${name}=${value}`);
  }
  for (const [name, value] of [["lf", lf], ["unique", unique], ["ascii", ascii]]) {
    if (typeof value !== "boolean") throw new TypeError(`${name} must be true or false`);
    if (value) argumentsGiven.push(`--${name}`);
  }
  return argumentsGiven.map((argument) => encoder.encode(argument));
}

// An Error with the code `code` (the codes of src/jsmodule/call_failures.h).
function codedError(message, code) {
  return Object.assign(new Error(message), { code });
}

// Copies `texts` (the arguments, then the block texts), then `bytes` and `padding` zero bytes, one
// after another into the program's memory, with a table of the texts' lengths and then
// `lengths`.
function copyIn(texts, bytes, lengths, padding) {
  const textBytes = texts.reduce((sum, text) => sum + text.length, 0);
  const input = core._malloc(textBytes + bytes.length + padding + 1);
  const table = core._malloc(4 * (texts.length + lengths.length) + 4);
  if (input === 0 || table === 0) {
    core._free(input);
    core._free(table);
    throw codedError("Out of memory", "OUT_OF_MEMORY");
  }
  let at = input;
  texts.forEach((text, i) => {
    core.HEAPU8.set(text, at);
    at += text.length;
    core.HEAPU32[(table >> 2) + i] = text.length;
  });
  core.HEAPU8.set(bytes, at);
  core.HEAPU8.fill(0, at + bytes.length, at + bytes.length + padding);
  core.HEAPU32.set(lengths, (table >> 2) + texts.length);
  return { input, table };
}

// The NUL-ended UTF-8 text at `address` in the program's memory.
function textAt(address) {
  const bytes = core.HEAPU8.subarray(address);
  return decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
}

// The error that ended the last call: a RangeError for a value refused, or an Error with the code
// of what the list gave.
function failure() {
  const message = textAt(core._keldo_failure_message());
  if (core._keldo_failure_kind() === 1) return new RangeError(message);
  return codedError(message, textAt(core._keldo_failure_code()));
}

// Starts the call that `options` ask for, in the program, for the aliases or for their text
// (`asText`); throws what ends it before its first alias.
function start(name, options, asText) {
  if (typeof options !== "object" || options === null) throw new TypeError(`${name}() takes an object of options`);
  for (const option of Object.keys(options)) {
    if (!optionNames.has(option)) throw new TypeError(`unknown option '${option}'`);
  }
  const { words, list } = options;
  if ((words === undefined) === (list === undefined)) throw new TypeError("give either words or list");
  const argumentsGiven = commandLine(options, asText);
  const blocks = blockTexts(options.block);
  const fromWords = words !== undefined;
  const given = fromWords ? wordBytes(words) : { bytes: listBytes(list), lengths: new Uint32Array(0) };
  const padding = fromWords ? 0 : core._keldo_list_padding();
  const { input, table } = copyIn([...argumentsGiven, ...blocks.texts], given.bytes, given.lengths, padding);
  let started;
  try {
    const wordCount = fromWords ? words.length : -1;
    const blockCount = blocks.texts.length;
    started = core._keldo_start(input, table, argumentsGiven.length, blockCount, blocks.array ? 1 : 0, wordCount,
      given.bytes.length, asText ? 1 : 0);
  } finally {
    core._free(input);
    core._free(table);
  }
  if (!started) throw failure();
  requireRoom(options.count ?? 16, asText);
}

// About the bytes V8 takes for a string of `units` UTF-16 code units: a reference, a hash and a
// length, then a byte a unit at least, rounded up to references. Strings of no or one unit are
// shared.
function stringBytes(units) {
  if (units < 2) return 0;
  const { reference } = heap;
  return Math.ceil((reference + 8 + units) / reference) * reference;
}

// The error for a count whose aliases' text no JavaScript string holds.
function textTooLong(count) {
  return new RangeError(`count ${count}: the text of so many aliases is longer than a JavaScript string holds (${longestString} UTF-16 code units)`);
}

// Refuses, before the first alias is made, a call whose aliases cannot be held: more of them than
// an array holds, a text longer than a string holds even were each alias the shortest the list
// has, or, by the aliases' mean length, more memory than the heap has left (a fifth of it kept
// for the collector's work).
function requireRoom(count, asText) {
  const aliases = core._keldo_aliases_left();
  const unitsAt = core._keldo_alias_units() >> 2;
  const shortest = core.HEAPU32[unitsAt];
  const mean = core.HEAPU32[unitsAt + 1];
  let bytes;
  if (asText) {
    if (aliases * (shortest + 1) > longestString) {
      throw textTooLong(count);
    }
    // The batches' texts, and the one string joined from them.
    bytes = 2 * aliases * (mean + 1);
  } else {
    if (aliases > longestArray) {
      throw new RangeError(`count ${count} is more aliases than a JavaScript array holds (${longestArray})`);
    }
    // With a table, repeated aliases share one string.
    const strings = core._keldo_table_slots() > 0 ? Math.min(aliases, core._keldo_different_aliases()) : aliases;
    // A result of several blocks is held twice while they are joined.
    const references = aliases > blockLength ? 2 * aliases : aliases;
    bytes = references * heap.reference + strings * stringBytes(mean);
  }
  const room = heap.room();
  if (bytes > 0.8 * room) {
    throw new RangeError(`count ${count}: so many aliases take about ${bytes} bytes, more than the JavaScript heap has room for (${Math.floor(room)} bytes left)`);
  }
}

// The next batch of the call started, of up to `most` aliases (BatchView in
// src/jsmodule/module_calls.cpp), its text as a string; undefined once all are given. A batch of
// no alias may bring text: the header of CSV records.
function nextBatch(most) {
  const made = core._keldo_next_batch(most);
  if (made < 0) throw failure();
  const view = core._keldo_batch() >> 2;
  const heap32 = core.HEAPU32;
  if (made === 0 && heap32[view + 4] === 0) return undefined;
  const slotsAt = heap32[view + 2] >> 2;
  const textStart = heap32[view + 3];
  const endsAt = heap32[view + 5] >> 2;
  return {
    aliases: made,
    slots: heap32.subarray(slotsAt, slotsAt + made),
    text: decoder.decode(core.HEAPU8.subarray(textStart, textStart + heap32[view + 4])),
    ends: heap32.subarray(endsAt, endsAt + heap32[view + 1]),
  };
}

// Puts the aliases of `batch`, each with its text, into `block` from `given` on; gives where
// they end.
function takeTexts(block, given, { aliases, text, ends }) {
  let start = 0;
  for (let i = 0; i < aliases; ++i) {
    const end = ends[i];
    block[given++] = text.slice(start, end);
    start = end;
  }
  return given;
}

// Puts the aliases of `batch` into `block` from `given` on, with the texts of `table`; gives
// where they end.
function takeSlots(block, given, table, { aliases, slots, text, ends }) {
  let start = 0;
  let next = 0;
  for (let i = 0; i < aliases; ++i) {
    const slot = slots[i];
    if (slot < newText) {
      block[given++] = table[slot];
      continue;
    }
    const end = ends[next++];
    const alias = text.slice(start, end);
    start = end;
    table[slot - newText] = alias;
    block[given++] = alias;
  }
  return given;
}

// The aliases of the call started, batch by batch, into one array, or blocks of one joined at
// the end: no batch runs over the end of a block.
function take() {
  let left = core._keldo_aliases_left();
  // The texts of the aliases given so far, by slot: see AliasBatch in src/jsmodule/alias_batches.h.
  const slots = core._keldo_table_slots();
  const table = slots > 0 ? new Array(slots) : undefined;
  const blocks = [];
  let block = new Array(Math.min(left, blockLength));
  let given = 0;
  for (;;) {
    if (given === block.length && left > 0) {
      blocks.push(block);
      block = new Array(Math.min(left, blockLength));
      given = 0;
    }
    const batch = nextBatch(block.length - given);
    if (batch === undefined) break;
    given = table === undefined ? takeTexts(block, given, batch) : takeSlots(block, given, table, batch);
    left -= batch.aliases;
  }
  return blocks.length === 0 ? block : blocks[0].concat(...blocks.slice(1), block);
}

// The text of the call started, batch by batch.
function takeText(count) {
  const pieces = [];
  let length = 0;
  for (;;) {
    const batch = nextBatch(longestString);
    if (batch === undefined) return pieces.join("");
    length += batch.text.length;
    if (length > longestString) {
      throw textTooLong(count);
    }
    pieces.push(batch.text);
  }
}

// The aliases that `keldo -n COUNT --list FILE` prints for the same list and second, in order.
// keldo.d.ts describes the options and what is thrown.
export function aliases(options) {
  try {
    start("aliases", options, false);
    return take();
  } finally {
    core._keldo_finish();
  }
}

// What `keldo -n COUNT --list FILE` writes for the same list and second: the aliases of aliases()
// in one string, each followed by a line end. Quicker than aliases() where the aliases are to be
// written out, as a file or a stream takes them.
export function aliasText(options) {
  try {
    start("aliasText", options, true);
    return takeText(options.count ?? 16);
  } finally {
    core._keldo_finish();
  }
}
