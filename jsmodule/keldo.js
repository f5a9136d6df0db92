// KELDO's aliases for JavaScript programs, in Node and in the browser: the program's own word list
// reader and generator, compiled to WebAssembly (core.wasm, loaded from beside this file), give
// the aliases that `keldo -n` prints for the same list, count and second.
import createCore from "./core.js";

const wasmFile = new URL("core.wasm", import.meta.url);

// Node reads the file; a browser fetches it from where this module came from.
async function loadCore() {
  if (typeof process === "object" && process.versions?.node !== undefined) {
    const { readFile } = await import("node:fs/promises");
    return createCore({ wasmBinary: await readFile(wasmFile) });
  }
  return createCore();
}

const core = await loadCore();

const encoder = new TextEncoder();
// A byte order mark at the start of an alias is part of its first word.
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

// A slot of a batch whose alias brings its text (AliasBatch::newText).
const newText = 2 ** 31;
// The most elements a JavaScript array has.
const longestArray = 2 ** 32 - 1;

const optionNames = new Set(["words", "list", "count", "at", "lf", "encoding"]);

// The bytes a list is given as: a string as its UTF-8 bytes, as an editor saves it today; bytes
// as they are.
function listBytes(list) {
  if (typeof list === "string") return encoder.encode(list);
  if (list instanceof ArrayBuffer) return new Uint8Array(list);
  if (ArrayBuffer.isView(list)) return new Uint8Array(list.buffer, list.byteOffset, list.byteLength);
  throw new TypeError("list must be a string, an ArrayBuffer or a typed array (such as a Buffer)");
}

function wordBytes(words) {
  if (!Array.isArray(words)) throw new TypeError("words must be an array of strings");
  return words.map((word, i) => {
    if (typeof word !== "string") throw new TypeError(`words[${i}] is not a string`);
    return encoder.encode(word);
  });
}

// The command line of `keldo -n` that the options stand for. Every value goes to the program's
// own option parser, which takes it or turns it down with the line it has for the command line.
function commandLine({ count = 16, at, lf = false, encoding }) {
  const argumentsGiven = [`--count=${count}`];
  if (at !== undefined) argumentsGiven.push(`--at=${at}`);
  if (lf === true) {
    argumentsGiven.push("--lf");
  } else if (lf !== false) {
    throw new TypeError("lf must be true or false");
  }
  if (encoding !== undefined) argumentsGiven.push(`--encoding=${encoding}`);
  return argumentsGiven.map((argument) => encoder.encode(argument));
}

// Copies `pieces` one after another into the program's memory, with a table of their lengths.
function copyIn(pieces) {
  const bytes = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const input = core._malloc(Math.max(bytes, 1));
  const lengths = core._malloc(Math.max(pieces.length, 1) * 4);
  if (input === 0 || lengths === 0) {
    core._free(input);
    core._free(lengths);
    throw new Error("Out of memory");
  }
  let at = input;
  pieces.forEach((piece, i) => {
    core.HEAPU8.set(piece, at);
    at += piece.length;
    core.HEAPU32[(lengths >> 2) + i] = piece.length;
  });
  return { input, lengths };
}

// The error that ended the last call: the program's line for it.
function failure() {
  const message = core.HEAPU8.subarray(core._keldo_failure());
  return new Error(decoder.decode(message.subarray(0, message.indexOf(0))));
}

// Starts the call that `options` ask for, in the program; throws what ends it before its first
// alias.
function start(options) {
  const { words, list } = options;
  if ((words === undefined) === (list === undefined)) throw new TypeError("give either words or list");
  const argumentsGiven = commandLine(options);
  const listPieces = words !== undefined ? wordBytes(words) : [listBytes(list)];
  const wordCount = words !== undefined ? words.length : -1;
  const { input, lengths } = copyIn([...argumentsGiven, ...listPieces]);
  let started;
  try {
    started = core._keldo_start(input, lengths, argumentsGiven.length, wordCount, wordCount < 0 ? listPieces[0].length : 0);
  } finally {
    core._free(input);
    core._free(lengths);
  }
  if (!started) throw failure();
}

// The aliases of the call started, batch by batch.
function take() {
  const count = core._keldo_aliases_left();
  if (count > longestArray) {
    throw new RangeError(`${count} aliases are more than a JavaScript array holds (${longestArray})`);
  }
  // The texts of the aliases given so far, by slot: see AliasBatch in src/jsmodule/alias_batches.h.
  const table = new Array(core._keldo_table_slots());
  // Made at its length, up to the longest array that keeps its elements in one block.
  const result = new Array(Math.min(count, 2 ** 25));
  let given = 0;
  for (;;) {
    const batch = core._keldo_next_batch();
    if (batch < 0) throw failure();
    if (batch === 0) return result;
    given = takeBatch(result, given, table, batch);
  }
}

// Puts the batch just made, `count` aliases, into `result` from `given` on; gives where it ends.
function takeBatch(result, given, table, count) {
  const textAt = core._keldo_batch_text();
  const text = decoder.decode(core.HEAPU8.subarray(textAt, textAt + core._keldo_batch_text_bytes()));
  const slotsAt = core._keldo_batch_slots() >> 2;
  const slots = core.HEAPU32.subarray(slotsAt, slotsAt + count);
  const ends = core.HEAPU32.subarray(core._keldo_batch_ends() >> 2);
  let start = 0;
  let next = 0;
  for (let i = 0; i < count; ++i) {
    const slot = slots[i];
    if (slot < newText) {
      result[given++] = table[slot];
    } else {
      const alias = text.slice(start, ends[next]);
      start = ends[next++];
      table[slot - newText] = alias;
      result[given++] = alias;
    }
  }
  return given;
}

/**
 * The aliases that `keldo -n COUNT` prints for the same list and second, in order.
 *
 * @param {object} options
 * @param {string | ArrayBuffer | ArrayBufferView} [options.list] a list file's bytes, or its text
 *   (taken as its UTF-8 bytes), read as keldo reads KELDO.DAT: items ended by commas and line
 *   ends, optionally quoted
 * @param {string[]} [options.words] instead of a list, the words, each string one word as it stands
 * @param {number | bigint | string} [options.count=16] how many aliases (keldo -n)
 * @param {string} [options.at] the time of day to seed from, HH:MM[:SS[.hh]] (keldo --at); the
 *   clock's local time when left out
 * @param {boolean} [options.lf=false] a line end of LF alone ends a word (keldo --lf)
 * @param {string} [options.encoding] auto, cp437 or utf-8 (keldo --encoding)
 * @returns {string[]} the aliases, each read in the list's encoding
 * @throws {Error} the line keldo writes on standard error for the same list and options, without
 *   "keldo: " before it
 * @throws {TypeError} for options that are no call: no list, an option it does not know
 */
export function aliases(options) {
  if (typeof options !== "object" || options === null) throw new TypeError("aliases() takes an object of options");
  for (const name of Object.keys(options)) {
    if (!optionNames.has(name)) throw new TypeError(`unknown option '${name}'`);
  }
  start(options);
  try {
    return take();
  } finally {
    core._keldo_finish();
  }
}
