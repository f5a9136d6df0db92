// The page around the program: the operations of `page` below, which the program (keldo.js, from
// the same C++ as the terminal program) calls, and the runs that the address, the list chosen and
// the buttons ask for. The screen is screen.js's, the keys keys.js's, the stored files and the
// list kept store.js's, the output file's lock between tabs lock.js's, the notices and the end of
// a run views.js's, the block lists and the key of the page's own controls naming.js's. The
// operations that wait return promises, and the program goes on when they settle.

import { compiledProgram, programScript } from "./boot.js";
import { drawRow, ringBell, screenDrawn } from "./screen.js";
import { aliases as aliasCount, closeInput, discardKeys, endInput, keyWaiting, nextKey, openInput } from "./keys.js";
import * as store from "./store.js";
import { outputFileLock } from "./lock.js";
import { fileAliases } from "./output_text.js";
import * as views from "./views.js";
import * as naming from "./naming.js";

// Where the sample list lies inside the program.
const sampleList = "/sample/KELDO.DAT";

const screen = document.getElementById("screen");
const statusLine = document.getElementById("status");
const downloadButton = document.getElementById("download");
const againButton = document.getElementById("again");
const newFileButton = document.getElementById("new-file");
const listInput = document.getElementById("list-file");
const lfBox = document.getElementById("lf");
const encodingChoice = document.getElementById("encoding");
const blockInput = document.getElementById("block-file");
const keyField = document.getElementById("key");

// ---- The run's state --------------------------------------------------------------------------

// Whether a run is under way: its keys go to it.
let running = false;
// The key waits so far: one more for each key the run has taken.
let waits = 0;
// The run under way (or the last one): what it was asked with ({ query, list, blocks, key, fresh })
// and when it began.
let current = null;
// The address or the file the page cannot run, refused: Run again would only refuse it again.
let refusalStands = false;
// What the page does once the run under way has ended: "new-file" offers to start its file anew.
let afterRun = null;

function setState(state) {
  screen.dataset.state = state;
  if (state === "key-wait") screen.dataset.waits = String(++waits);
  if (state === "ended" || state === "refused") {
    running = false;
    closeInput();
    againButton.hidden = refusalStands;
    const then = afterRun;
    afterRun = null;
    if (then === "new-file") offerNewFile();
    if (document.activeElement === screen || document.activeElement === document.body) {
      (downloadButton.disabled || againButton.hidden ? againButton : downloadButton).focus();
    }
  }
}

function say(line) {
  statusLine.append(line.replace(/\n$/, ""), "\n");
}

// A line of the program's as the page shows it in its own place: without "keldo: " and its end.
function bare(line) {
  return line.replace(/^keldo: /, "").replace(/\n$/, "");
}

// What the program says of the list's bytes (another encoding than it is read in, or no text at
// all), beside the list's name when the list is one the user chose.
function listHint(line) {
  const hint = document.getElementById("list-hint");
  if (!hint) {
    say(line);
    return;
  }
  hint.textContent = ` ${bare(line)}`;
}

// The notes said in the run under way, each said once however often it holds.
const notes = new Set();
function note(line) {
  if (notes.has(line)) return;
  notes.add(line);
  say(line);
}

// The run ends as Esc ends it: the key goes to the run's key wait, as if typed, after those typed
// ahead are dropped; the exit prompt after a run error is answered.
function endAsEsc() {
  if (!running) return;
  if (screen.dataset.state === "prompt") {
    endInput();
    return;
  }
  discardKeys();
  screen.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", code: "Escape", bubbles: true }));
}

// ---- The output file --------------------------------------------------------------------------

// The file the run under way waits for, that another tab holds.
let awaited = null;

const output = outputFileLock({
  locks: navigator.locks || null,
  store,
  channel: typeof BroadcastChannel === "function" ? new BroadcastChannel("keldo output files") : null,
  waiting(name, about) {
    if (about === null) {
      awaited = name;
      say(`${name} is being written by this page in another tab: this run goes on when that one ends ` +
          "(or take the file over, or use another name).");
      setState("waiting");
      // The keys typed while the run waits are not its: they would go to another tab's file.
      discardKeys();
      closeInput();
    }
    showWaiting(name, about);
  },
  about() {
    if (!current) return "";
    const began = current.began.toLocaleTimeString();
    return current.list ? `its run began at ${began}, on ${current.list.own}` : `its run began at ${began}`;
  },
  askedToEnd(name) {
    say(`Another tab took ${name} over: this run ended as after Esc, its aliases kept in the file.`);
    endAsEsc();
  },
  lost(name) {
    say(`keldo: another tab took ${name} over while this one did not answer: this run ended, and what it ` +
        "sends is not kept; the file holds what it sent before.");
    if (running) endInput();
  },
});

// The wait for another tab's file shown over the screen, and the ways on.
function showWaiting(name, about) {
  const takeOver = {
    id: "take-over",
    label: "Take over",
    title: `Ask the other tab to end its run and let ${name} go`,
    act: async (event) => {
      event.currentTarget.disabled = true;
      event.currentTarget.textContent = "Asking the other tab…";
      const result = await output.takeOver();
      if (result === "taken") {
        say(`The other tab did not answer: ${name} was taken from it, as it last stored it.`);
      }
    },
  };
  views.showNotice("waiting", [
    `${name} is being written by this page in another tab${about ? ` (${about})` : ""}.`,
    "This run takes no keys until that tab lets the file go.",
  ], [takeOver, views.nameField(otherName(name), useName)]);
}

// The output file as the program forms its name from the out= of the address's `query` (a hint
// only; the program's own name decides).
function fileNameOf(query) {
  let name = new URLSearchParams(query).getAll("out").join(" ");
  name = name.split(/[\r\0]/)[0].replace(/^ +| +$/g, "").replace(/[a-z]/g, (c) => c.toUpperCase());
  return name === "" ? "NAMES.TXT" : name;
}
// The lock the first run will ask for, asked for at once.
output.askEarly(store.storageName(fileNameOf(location.search)));

// The output file of the run under way (or of the last one), as stored.
let outputName = null;
// The file that the next run that takes it starts anew (New file), until that run stores it.
let freshFile = null;

// Download names its file; in the bar under the screen the name is left unseen, so that the bar
// keeps its height (and the screen its place) whatever the name (page.css).
function showDownload(name) {
  const shown = document.createElement("span");
  shown.className = "file-name";
  shown.textContent = ` ${name}`;
  downloadButton.replaceChildren("Download", shown);
  downloadButton.setAttribute("aria-label", `Download ${name}`);
  downloadButton.title = `Download ${name}`;
  downloadButton.disabled = false;
  newFileButton.hidden = false;
}

async function takeOutputFile(name, fresh) {
  // A name with a colon is a device, or no file name here: nothing to store or to guard.
  const stored = name.includes(":") ? null : store.storageName(name);
  if (stored !== null) {
    outputName = stored;
    // Where the browser gives the page no locks (an address neither https:// nor this machine's),
    // nothing keeps a second tab off the file, and the user is told so.
    if (!navigator.locks) {
      say(`${stored} is not guarded against another tab here (browsers give pages their locks on https:// ` +
          "and 127.0.0.1 only): a second tab on it would lose this one's records.");
    }
  }
  // A run adds to the file as stored, and reads it once no other tab writes it; a run that starts
  // it anew neither reads it nor writes it before its first key: its first screen waits neither
  // for the lock nor for the storage (holdOutputFile waits for the lock).
  const { goesOn, bytes } = await output.takeFile(stored, !fresh);
  heldAfterWait(goesOn);
  if (!goesOn || stored === null) return goesOn;
  if (fresh) {
    store.has(stored).then((found) => {
      if (found && outputName === stored) showDownload(stored);
    });
    return goesOn;
  }
  if (bytes) showDownload(stored);
  // The word list is never overwritten by the stored file: the run refuses to write it.
  if (bytes && stored !== (current.list ? current.list.name : "KELDO.DAT")) {
    keldo.FS.writeFile(`${store.folder}/${stored}`, bytes);
  }
  return goesOn;
}

// The run that waited for another tab's file holds it now (`held`), or was ended: the notice goes,
// and the keys go to the run again.
function heldAfterWait(held) {
  if (awaited === null) return;
  awaited = null;
  views.hideNotice("waiting");
  if (held && running && !pendingRun) {
    openInput();
    screen.focus({ preventScroll: true });
  }
}

async function holdOutputFile() {
  const held = await output.holdFile();
  heldAfterWait(held);
  return held;
}

async function storeFile(path) {
  const stored = store.storageName(path);
  if (stored === null) {
    note(`${path} lies outside the page's folder: it is not kept.`);
    return true;
  }
  const saved = await output.storeFile(stored, () => keldo.FS.readFile(stored));
  if (saved === null) return true;
  if (!saved) return false;
  if (freshFile === stored) freshFile = null;
  if (!store.kept()) note("This browser keeps no files for the page: download the file before you close it.");
  showDownload(stored);
  return true;
}

async function download(name) {
  const bytes = await store.read(name);
  if (!bytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  link.download = name.split("/").pop();
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

downloadButton.addEventListener("click", () => {
  if (outputName) download(outputName);
});

// A name for the file beside `name` that no file stored is likely to have: NAMES2.TXT.
function otherName(name) {
  const dot = name.lastIndexOf(".");
  const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
  const number = /(\d+)$/.exec(stem);
  return number ? `${stem.slice(0, -number[1].length)}${Number(number[1]) + 1}${extension}` : `${stem}2${extension}`;
}

function useName(name) {
  views.hideNotice();
  changeAddress("out", name);
  screen.focus({ preventScroll: true });
}

// ---- A new file -------------------------------------------------------------------------------

// New file: the run under way ends as Esc ends it, and the page offers to start the file anew.
newFileButton.addEventListener("click", () => {
  if (awaited !== null) {
    say(`${awaited} is being written in another tab: a new file would replace its records. Take it over ` +
        "first, or use another name.");
    return;
  }
  if (running) {
    afterRun = "new-file";
    endAsEsc();
    return;
  }
  offerNewFile();
});

// The notice shown before the offer, shown again if it is turned down.
let noticeBefore = null;

async function offerNewFile() {
  const name = outputName ?? store.storageName(fileNameOf(location.search));
  if (name === null) return;
  const bytes = await store.read(name);
  const count = bytes ? fileAliases(bytes).length : 0;
  noticeBefore = views.noticeShown() === "file-refused" ? lastFileRefusal : null;
  const holds = `its ${aliasCount(count)}`;
  views.showNotice("new-file", [
    `Start ${name} anew? The new file replaces ${bytes ? holds : "it"} at the new run's first send (or its Esc); ` +
      "until then, a reload keeps it as it is.",
  ], [
    { id: "new-file-download", label: "Download", title: `Download ${name}, then start it anew`, act: async () => {
      await download(name);
      startFresh(name);
    } },
    { id: "new-file-discard", label: "Discard", title: `Start ${name} anew without keeping it`, act: () => startFresh(name) },
    { id: "new-file-cancel", label: "Cancel", title: `Keep adding to ${name}`, act: () => {
      views.hideNotice("new-file");
      if (noticeBefore) showFileRefused(noticeBefore);
    } },
  ]);
}

async function startFresh(name) {
  if (!(await output.reserve(name))) {
    views.hideNotice("new-file");
    say(`${name} is being written in another tab: a new file would replace its records. Use another name, or ` +
        "wait for that tab's run to end.");
    return;
  }
  freshFile = name;
  views.hideNotice();
  requestRun();
  screen.focus({ preventScroll: true });
}

// ---- Refusals ---------------------------------------------------------------------------------

let lastFileRefusal = null;

function showFileRefused(line) {
  lastFileRefusal = line;
  const name = outputName ?? fileNameOf(location.search);
  views.showNotice("file-refused", [bare(line)], [
    { id: "notice-new-file", label: "New file", title: `Start ${name} anew`, act: offerNewFile },
    views.nameField(otherName(name), useName),
  ]);
}

function fileRefused(line) {
  say(line);
  refusalStands = true;
  showFileRefused(line);
}

// The address asks for what the page cannot run: the way on is the page at the address without
// what it cannot run.
function refuseAddress(line, parameter, query) {
  say(line);
  refusalStands = true;
  const link = document.createElement("a");
  link.id = "mended-address";
  link.className = "button";
  link.href = query || location.pathname;
  link.textContent = parameter ? `Open the page without ${parameter}` : "Open the page without these options";
  statusLine.append(link.cloneNode(true), "\n");
  views.showNotice("address-refused", ["The page cannot run this address:", bare(line)],
    [link]);
}

// ---- Runs -------------------------------------------------------------------------------------

// The word list the user chose: its name in the working folder, its own name and its bytes; null
// for the sample list.
let chosenList = null;
let pendingRun = null;
let runWaiter = null;

// Asks for a run with the address and the controls as they are now: at once when none is under
// way, else once the program has ended the one under way (its input ends, as a redirected
// input's does).
function requestRun() {
  const query = location.search;
  pendingRun = { query, list: chosenList, blocks: naming.blockLists(), key: naming.fieldKey(query) };
  if (runWaiter) {
    const waiter = runWaiter;
    runWaiter = null;
    waiter();
  } else if (running) {
    endInput();
    output.endRun();
  }
}

// The working folder holds the run's word list and, once taken, its output file; its block lists
// lie where naming.js puts them.
function prepareFolder(list, blocks) {
  const FS = keldo.FS;
  store.emptyFolder(FS, store.folder);
  if (list) {
    FS.writeFile(`${store.folder}/${list.name}`, list.bytes);
  } else {
    FS.writeFile(`${store.folder}/KELDO.DAT`, FS.readFile(sampleList));
  }
  naming.putBlockFiles(FS, blocks);
}

// The size of `bytes` as a person reads it.
function sizeOf(bytes) {
  if (bytes.length < 1024) return `${bytes.length} ${bytes.length === 1 ? "byte" : "bytes"}`;
  const units = ["kB", "MB", "GB"];
  let size = bytes.length / 1024;
  let unit = 0;
  while (size >= 1024 && unit < units.length - 1) {
    size /= 1024;
    ++unit;
  }
  return `${size.toFixed(size < 10 ? 1 : 0)} ${units[unit]}`;
}

// The line of the list the run reads: its name and size, and Forget, which goes back to the sample
// list; and in it the place of what is said of the list's bytes.
function sayList(list) {
  const forget = views.button({ id: "forget-list", label: "Forget", title: `Forget ${list.own}: read the sample list`, act: () => {
    chosenList = null;
    store.keepList(null);
    requestRun();
    screen.focus({ preventScroll: true });
  } });
  const hint = document.createElement("span");
  hint.id = "list-hint";
  statusLine.append(`Word list: ${list.own} (${sizeOf(list.bytes)}) `, forget, hint, "\n");
}

// The line of the block lists the run reads, with their sizes, and Forget, which forgets them all.
function sayBlockLists(blocks) {
  const forget = views.button({ id: "forget-blocks", label: "Forget", title: "Forget the block lists", act: () => {
    naming.forgetBlockLists();
    requestRun();
    screen.focus({ preventScroll: true });
  } });
  const lists = blocks.map((block) => `${block.own} (${sizeOf(block.bytes)})`).join(", ");
  statusLine.append(`${blocks.length === 1 ? "Block list" : "Block lists"}: ${lists} `, forget, "\n");
}

async function nextRun() {
  if (!pendingRun) await new Promise((resolve) => { runWaiter = resolve; });
  const request = pendingRun;
  pendingRun = null;
  openInput();
  statusLine.replaceChildren();
  notes.clear();
  views.hideNotice();
  views.hideEnd();
  refusalStands = false;
  lastFileRefusal = null;
  const fresh = freshFile !== null && freshFile === store.storageName(fileNameOf(request.query));
  current = { ...request, fresh, began: new Date() };
  if (request.list) sayList(request.list);
  if (request.blocks.length > 0) sayBlockLists(request.blocks);
  prepareFolder(request.list, request.blocks);
  running = true;
  againButton.hidden = true;
  setState("starting");
  return {
    query: request.query,
    listFile: request.list ? request.list.name : "",
    listName: request.list ? request.list.own : "",
    fresh,
    key: request.key,
    blocks: request.blocks.map(({ file, own }) => ({ file, own })),
  };
}

againButton.addEventListener("click", () => {
  requestRun();
  screen.focus({ preventScroll: true });
});

// The address is the command line: the list's reading options change it, and start again.
function readAddress() {
  const parameters = new URLSearchParams(location.search);
  lfBox.checked = parameters.get("lf") === "1" || parameters.get("lf") === "";
  // An encoding the address names is offered too: the program, not the page, says which it reads.
  const encoding = parameters.get("encoding");
  if (encoding && ![...encodingChoice.options].some((option) => option.value === encoding)) {
    encodingChoice.add(new Option(encoding, encoding));
  }
  encodingChoice.value = encoding || "auto";
  naming.showKey(location.search);
}

// A query as the address bar shows it best: the times' colons left as they are.
function readableQuery(parameters) {
  const query = parameters.toString().replace(/%3A/gi, ":");
  return query ? `?${query}` : "";
}

function changeAddress(name, value, without = []) {
  const parameters = new URLSearchParams(location.search);
  if (value === null) {
    parameters.delete(name);
  } else {
    parameters.set(name, value);
  }
  for (const other of without) parameters.delete(other);
  const query = readableQuery(parameters);
  history.replaceState(null, "", query || location.pathname);
  requestRun();
}

lfBox.addEventListener("change", () => {
  changeAddress("lf", lfBox.checked ? "1" : null);
  screen.focus({ preventScroll: true });
});
encodingChoice.addEventListener("change", () => {
  changeAddress("encoding", encodingChoice.value === "auto" ? null : encodingChoice.value);
  screen.focus({ preventScroll: true });
});
// A key typed seeds the runs in the address's stead: the address's key and time, which it would
// contradict, go from it, and the key goes into none.
keyField.addEventListener("change", () => {
  naming.takeTypedKey();
  changeAddress("key", null, ["at"]);
  screen.focus({ preventScroll: true });
});

blockInput.addEventListener("change", async () => {
  const files = [...blockInput.files];
  blockInput.value = "";
  screen.focus({ preventScroll: true });
  if (files.length === 0) return;
  await naming.addBlockLists(files);
  requestRun();
});

// A file name as the working folder can hold it, and as --list takes it for a file ("-" would be
// standard input).
function fileName(name) {
  const cleaned = name.replace(/[/\0]/g, "_");
  return ["", ".", "..", "-"].includes(cleaned) ? "list" : cleaned;
}

// The list `own` of `bytes`, as the runs read it.
function listOf(own, bytes) {
  return { name: fileName(own), own, bytes };
}

async function chooseList(file) {
  chosenList = listOf(file.name, new Uint8Array(await file.arrayBuffer()));
  store.keepList({ name: chosenList.own, bytes: chosenList.bytes });
  requestRun();
}

listInput.addEventListener("change", () => {
  if (listInput.files.length > 0) chooseList(listInput.files[0]);
  listInput.value = "";
  screen.focus({ preventScroll: true });
});

document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dropping");
  const file = event.dataTransfer.files[0];
  if (file) chooseList(file);
});

// The run ended by Esc: its line, and the end view with the file's aliases and the address that
// gives the same pages again, from the same list, with every option the run had. A run seeded
// from a key (`at` empty) is given again by its key: the address's key=, or the key typed in the
// Key field, which the link names but does not hold.
function runLeft(records, name, at) {
  const parameters = new URLSearchParams(current.query);
  if (at !== "") parameters.set("at", at);
  const query = readableQuery(parameters);
  const listName = current.list ? current.list.own : "KELDO.DAT";
  const blocks = current.blocks.length > 0 ? `, blocking by ${current.blocks.map((block) => block.own).join(", ")}` : "";
  const key = current.key !== "" ? ", with the key typed in the Key field" : "";
  const again = document.createElement("a");
  again.href = query || location.pathname;
  again.textContent = `${query || "This page"} shows these pages again from ${listName}${blocks}${key}`;
  statusLine.append(`${aliasCount(records)} written to ${name}; `, again, ".\n");

  const sent = `This run sent ${aliasCount(records)}`;
  const stored = store.storageName(name);
  const link = again.cloneNode(true);
  link.id = "end-link";
  views.showEnd({
    title: name,
    summary: stored === null ? `${sent}; the page keeps no file for ${name}.` : `${sent}.`,
    aliases: null,
    link,
    carry: [downloadButton, againButton],
  });
  if (stored === null) return;
  store.read(stored).then((bytes) => {
    if (!bytes || outputName !== stored || running) return;
    const aliases = fileAliases(bytes);
    const holds = `the file holds ${aliasCount(aliases.length)}`;
    document.querySelector("#end > p").textContent = `${sent}; ${holds}.`;
    views.showAliases(aliases);
  });
}

// ---- The program ------------------------------------------------------------------------------

const page = {
  drawRow, screenDrawn, ringBell, setState, say, listHint, keyWaiting, nextKey, discardKeys, nextRun, takeOutputFile,
  holdOutputFile, storeFile, releaseOutputFile: () => output.releaseFile(), runLeft, fileRefused,
  addressRefused: refuseAddress,
};

function cannotStart(failure) {
  setState("refused");
  say(`The program could not start in this browser: ${failure}`);
}

readAddress();
// The first run reads the list and the block lists chosen before, if they are kept.
Promise.all([store.keptList(), naming.readKeptBlockLists()]).then(([kept]) => {
  if (kept && !chosenList) chosenList = listOf(kept.name, kept.bytes);
  if (!pendingRun && !current) requestRun();
});
const keldo = {
  page,
  // The program has no standard input here: its keys come from the page (a read would otherwise
  // open the browser's prompt dialog).
  stdin: () => null,
  print: (line) => console.log(line),
  printErr: (line) => console.warn(line),
  instantiateWasm(imports, receiveInstance) {
    compiledProgram.then((program) => WebAssembly.instantiate(program, imports))
      .then((instance) => receiveInstance(instance)).catch(cannotStart);
    return {};
  },
};
programScript.then(({ default: createKeldo }) => createKeldo(keldo)).catch(cannotStart);
