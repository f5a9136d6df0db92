// The page around the program: the operations of `page` below, which the program (keldo.js, from
// the same C++ as the terminal program) calls, and the runs that the address, the list chosen and
// the buttons ask for. The screen is screen.js's, the keys keys.js's, the stored files store.js's,
// the output file's lock between tabs lock.js's. The operations that wait return promises, and the
// program goes on when they settle.

import { compiledProgram, programScript } from "./boot.js";
import { drawRow, ringBell, screenDrawn } from "./screen.js";
import { closeInput, discardKeys, endInput, keyWaiting, nextKey, openInput } from "./keys.js";
import * as store from "./store.js";
import { outputFileLock } from "./lock.js";

// Where the sample list lies inside the program.
const sampleList = "/sample/KELDO.DAT";

const screen = document.getElementById("screen");
const statusLine = document.getElementById("status");
const downloadButton = document.getElementById("download");
const againButton = document.getElementById("again");
const listInput = document.getElementById("list-file");
const lfBox = document.getElementById("lf");
const encodingChoice = document.getElementById("encoding");

// ---- The run's state --------------------------------------------------------------------------

// Whether a run is under way: its keys go to it.
let running = false;
// The key waits so far: one more for each key the run has taken.
let waits = 0;

function setState(state) {
  screen.dataset.state = state;
  if (state === "key-wait") screen.dataset.waits = String(++waits);
  if (state === "ended" || state === "refused") {
    running = false;
    closeInput();
    againButton.hidden = false;
    if (document.activeElement === screen || document.activeElement === document.body) {
      (downloadButton.disabled ? againButton : downloadButton).focus();
    }
  }
}

function say(line) {
  statusLine.append(line.replace(/\n$/, ""), "\n");
}

// The notes said in the run under way, each said once however often it holds.
const notes = new Set();
function note(line) {
  if (notes.has(line)) return;
  notes.add(line);
  say(line);
}

// ---- The output file --------------------------------------------------------------------------

const output = outputFileLock({
  locks: navigator.locks || null,
  store,
  waiting(name) {
    say(`${name} is being written by this page in another tab: this run goes on when that one ends ` +
        "(or give another file with out=).");
    setState("waiting");
  },
});

// The lock the first run will ask for, asked for at once: the output file as the program forms its
// name from the address's out= (a hint only; the program's own name decides).
function addressFileName() {
  let name = new URLSearchParams(location.search).getAll("out").join(" ");
  name = name.split(/[\r\0]/)[0].replace(/^ +| +$/g, "").replace(/[a-z]/g, (c) => c.toUpperCase());
  return name === "" ? "NAMES.TXT" : name;
}
output.askEarly(store.storageName(addressFileName()));

// The output file of the run under way (or of the last one), as stored.
let outputName = null;

function showDownload(name) {
  downloadButton.textContent = `Download ${name}`;
  downloadButton.disabled = false;
}

async function takeOutputFile(name, appending) {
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
  const { goesOn, bytes } = await output.takeFile(stored, appending);
  if (stored === null) return goesOn;
  // A run that replaces the file neither reads it nor writes it before its first key: its first
  // screen waits neither for the lock nor for the storage (holdOutputFile waits for the lock).
  if (!appending) {
    store.read(stored).then((found) => {
      if (found && outputName === stored) showDownload(stored);
    });
    return goesOn;
  }
  if (bytes) showDownload(stored);
  // The word list is never overwritten by the stored file: the run refuses to write it.
  if (bytes && stored !== (chosenList ? chosenList.name : "KELDO.DAT")) {
    keldo.FS.writeFile(`${store.folder}/${stored}`, bytes);
  }
  return goesOn;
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
  if (!store.kept()) note("This browser keeps no files for the page: download the file before you close it.");
  showDownload(stored);
  return true;
}

downloadButton.addEventListener("click", async () => {
  if (!outputName) return;
  const bytes = await store.read(outputName);
  if (!bytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  link.download = outputName.split("/").pop();
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

// ---- Runs -------------------------------------------------------------------------------------

// The word list the user chose: its file name and bytes; null for the sample list.
let chosenList = null;
let pendingRun = null;
let runWaiter = null;

// Asks for a run with the address as it is now: at once when none is under way, else once the
// program has ended the one under way (its input ends, as a redirected input's does).
function requestRun() {
  pendingRun = { query: location.search, list: chosenList };
  if (runWaiter) {
    const waiter = runWaiter;
    runWaiter = null;
    waiter();
  } else if (running) {
    endInput();
    output.endRun();
  }
}

// The working folder holds the run's word list and, once taken, its output file.
function prepareFolder(list) {
  const FS = keldo.FS;
  for (const name of FS.readdir(store.folder)) {
    if (name !== "." && name !== "..") FS.unlink(`${store.folder}/${name}`);
  }
  if (list) {
    FS.writeFile(`${store.folder}/${list.name}`, list.bytes);
  } else {
    FS.writeFile(`${store.folder}/KELDO.DAT`, FS.readFile(sampleList));
  }
}

async function nextRun() {
  if (!pendingRun) await new Promise((resolve) => { runWaiter = resolve; });
  const request = pendingRun;
  pendingRun = null;
  openInput();
  statusLine.replaceChildren();
  notes.clear();
  if (request.list) say(`Word list: ${request.list.name}`);
  prepareFolder(request.list);
  running = true;
  againButton.hidden = true;
  setState("starting");
  return { query: request.query, listFile: request.list ? request.list.name : "" };
}

againButton.addEventListener("click", () => {
  requestRun();
  screen.focus();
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
}

// A query as the address bar shows it best: the times' colons left as they are.
function readableQuery(parameters) {
  const query = parameters.toString().replace(/%3A/gi, ":");
  return query ? `?${query}` : "";
}

function changeAddress(name, value) {
  const parameters = new URLSearchParams(location.search);
  if (value === null) {
    parameters.delete(name);
  } else {
    parameters.set(name, value);
  }
  const query = readableQuery(parameters);
  history.replaceState(null, "", query || location.pathname);
  requestRun();
}

lfBox.addEventListener("change", () => {
  changeAddress("lf", lfBox.checked ? "1" : null);
  screen.focus();
});
encodingChoice.addEventListener("change", () => {
  changeAddress("encoding", encodingChoice.value === "auto" ? null : encodingChoice.value);
  screen.focus();
});

// A file name as the working folder can hold it, and as --list takes it for a file ("-" would be
// standard input).
function fileName(name) {
  const cleaned = name.replace(/[/\0]/g, "_");
  return ["", ".", "..", "-"].includes(cleaned) ? "list" : cleaned;
}

async function chooseList(file) {
  chosenList = { name: fileName(file.name), bytes: new Uint8Array(await file.arrayBuffer()) };
  requestRun();
}

listInput.addEventListener("change", () => {
  if (listInput.files.length > 0) chooseList(listInput.files[0]);
  listInput.value = "";
  screen.focus();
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

function runLeft(records, name, at) {
  const parameters = new URLSearchParams(location.search);
  parameters.set("at", at);
  const again = document.createElement("a");
  again.href = readableQuery(parameters);
  again.textContent = again.href.slice(again.href.indexOf("?"));
  statusLine.append(`${records} ${records === 1 ? "alias" : "aliases"} written to ${name}; `, again,
    " shows these pages again.\n");
}

// ---- The program ------------------------------------------------------------------------------

const page = {
  drawRow, screenDrawn, ringBell, setState, say, keyWaiting, nextKey, discardKeys, nextRun, takeOutputFile,
  holdOutputFile: () => output.holdFile(), storeFile, releaseOutputFile: () => output.releaseFile(), runLeft,
};

function cannotStart(failure) {
  setState("refused");
  say(`The program could not start in this browser: ${failure}`);
}

readAddress();
requestRun();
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
