// The naming options that the page gives through controls of its own rather than its address:
// the block lists of Block list… (the terminal's --block FILE), kept in the page's storage as the
// word list is, and the key typed in the Key field (--key), kept for the tab alone. An address
// lands in histories and is what people copy, so a key typed in the field never goes into one;
// a key that an address gives (key=) is the address's, and the field shows it. page.js asks for
// the runs; here is what the runs are given.

import * as store from "./store.js";

// Where a run reads the block lists: a folder of their own beside the working folder. A file in
// the working folder could be taken for the output file, whose name is found ignoring case, or
// be overwritten by it.
const blockFolder = "/blocks";

// The block lists chosen, { own, bytes } each, in the order chosen.
let chosen = [];

// The block lists as a run takes them: each its file in the program's file system, its own
// name and its bytes. The files are numbered, so that two lists of one name are two files, and
// no file's name is the beginning of another's.
export function blockLists() {
  return chosen.map((list, i) => ({ file: `${blockFolder}/${i + 1}.txt`, own: list.own, bytes: list.bytes }));
}

// Adds `files` (a FileList) to the block lists chosen, a file of the name of one chosen before
// in its place, and keeps them.
export async function addBlockLists(files) {
  for (const file of files) {
    const list = { own: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    const same = chosen.findIndex((other) => other.own === list.own);
    if (same >= 0) {
      chosen[same] = list;
    } else {
      chosen.push(list);
    }
  }
  await store.keepBlockLists(chosen.map(({ own, bytes }) => ({ name: own, bytes })));
}

export function forgetBlockLists() {
  chosen = [];
  store.keepBlockLists([]);
}

// The block lists kept before, for the first run; those chosen meanwhile stay.
export async function readKeptBlockLists() {
  const kept = await store.keptBlockLists();
  if (chosen.length === 0) chosen = kept.map(({ name, bytes }) => ({ own: name, bytes }));
}

// Puts the block lists of a run (blockLists()) where it reads them, and nothing else there.
export function putBlockFiles(FS, lists) {
  if (!FS.analyzePath(blockFolder).exists) FS.mkdir(blockFolder);
  store.emptyFolder(FS, blockFolder);
  for (const list of lists) FS.writeFile(list.file, list.bytes);
}

// ---- The key --------------------------------------------------------------------------------

const keyField = document.getElementById("key");
// The key typed, in the tab's session storage: a reload, Run again and the end's link give the
// same pages in this tab, and no history holds it.
const keptKey = "keldo-key";

function typedKey() {
  try {
    return sessionStorage.getItem(keptKey) ?? "";
  } catch {
    return keyField.value;
  }
}

function keepTypedKey(key) {
  try {
    if (key === "") {
      sessionStorage.removeItem(keptKey);
    } else {
      sessionStorage.setItem(keptKey, key);
    }
  } catch {
    // The field holds it for this page alone.
  }
}

// Whether the address `query` seeds the run itself, from a key or a time, which then the field
// does not.
function addressSeeds(query) {
  const parameters = new URLSearchParams(query);
  return parameters.has("key") || parameters.has("at");
}

// Shows in the field the key the run of the address `query` is seeded from: the address's own,
// or, unless the address gives a time, the key typed before in this tab.
export function showKey(query) {
  const parameters = new URLSearchParams(query);
  if (parameters.has("key")) {
    keyField.value = parameters.get("key");
  } else if (parameters.has("at")) {
    // The address asks for a second: the key typed before gives way to it.
    keyField.value = "";
    keepTypedKey("");
  } else {
    keyField.value = typedKey();
  }
}

// The key that the field gives a run of the address `query`: the key typed, as well-formed text
// (a lone surrogate as U+FFFD, as the module's encoder has it); empty when there is none, or when
// the address seeds the run itself.
export function fieldKey(query) {
  if (addressSeeds(query)) return "";
  const key = typedKey();
  return typeof key.toWellFormed === "function" ? key.toWellFormed() : key;
}

// The key just typed in the field: kept for the tab, not put in the address.
export function takeTypedKey() {
  keepTypedKey(keyField.value);
}
