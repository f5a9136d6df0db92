// The page around the program: it shows the rows the program draws, hands it the keys typed, the
// taps and the buttons, puts the word list and the stored output file into the program's working
// folder, keeps that file in the browser's storage (IndexedDB) and offers it as a download, and
// holds a Web Lock on it so that two tabs never write one file. The program (keldo.js, from the
// same C++ as the terminal program) calls the operations of `page` below; those that wait return
// promises, and the program goes on when they settle.

import { compiledProgram, programScript } from "./boot.js";

const rows = 25;
const columns = 80;
// DejaVu Sans Mono: the advance of every glyph and the line height, in em.
const cellWidth = 1233 / 2048;
const cellHeight = 1.1640625;
// The program's working folder, and where the sample list lies inside the program.
const folder = "/files";
const sampleList = "/sample/KELDO.DAT";

// The Web Lock held on the output file by the run that writes it, and the wait for one that
// another tab holds.
let releaseLock = null;
let lockWait = null;
// One more each time a run lets its file go; and when the last lock held is let go for good.
let lockGeneration = 0;
let lockLetGo = Promise.resolve();
// The lock the first run will ask for, asked for at once (a lock takes a while to be granted): the
// output file as the program forms its name from the address's out= (a hint only; the program's
// own name decides).
function addressFileName() {
  let name = new URLSearchParams(location.search).getAll("out").join(" ");
  name = name.split(/[\r\0]/)[0].replace(/^ +/, "").replace(/[a-z]/g, (c) => c.toUpperCase());
  return name === "" ? "NAMES.TXT" : name;
}
const lockName = (stored) => `keldo output ${stored}`;
let earlyLock = null;
if (navigator.locks) {
  const stored = storageName(addressFileName());
  if (stored !== null) earlyLock = { name: lockName(stored), granted: lock(lockName(stored), false) };
}


const screen = document.getElementById("screen");
const frame = document.getElementById("frame");
const statusLine = document.getElementById("status");
const downloadButton = document.getElementById("download");
const againButton = document.getElementById("again");
const listInput = document.getElementById("list-file");
const lfBox = document.getElementById("lf");
const encodingChoice = document.getElementById("encoding");
const keyButtons = [...document.querySelectorAll("#keys button")];

// The rows: one element a row, whose text is the row's characters.
const rowElements = [];
for (let row = 0; row < rows; ++row) {
  const element = document.createElement("div");
  const blank = element.appendChild(document.createElement("span"));
  blank.className = "f7 b0";
  blank.textContent = " ".repeat(columns);
  rowElements.push(element);
}
screen.replaceChildren(...rowElements);
screen.tabIndex = 0;

// The screen as large as the window lets it be, in its own proportions; its rows are whole device
// pixels high, so that their backgrounds meet without seams.
function fitScreen() {
  const pixels = devicePixelRatio || 1;
  const font = Math.min(frame.clientWidth / (columns * cellWidth), frame.clientHeight / (rows * cellHeight));
  let row = Math.round(font * cellHeight * pixels) / pixels;
  if (row * rows > frame.clientHeight) row = Math.floor(frame.clientHeight / rows * pixels) / pixels;
  screen.style.fontSize = `${font}px`;
  screen.style.setProperty("--row", `${Math.max(row, 1 / pixels)}px`);
}
// The observer fits it before the page is first shown; a layout forced now would only make the
// program start later.
new ResizeObserver(fitScreen).observe(frame);

// ---- Drawing ----------------------------------------------------------------------------------

function colourClasses(colour) {
  const classes = `f${colour & 15} b${(colour >> 4) & 7}`;
  return colour & 0x80 ? `${classes} k` : classes;
}

function runClass(colour, cellClass) {
  return cellClass ? `${colourClasses(colour)} ${cellClass}` : colourClasses(colour);
}

// The block glyphs are drawn as the cell's own shapes (page.css), so that they fill the cells
// exactly and the banner has no seams between its rows, whatever the font's rendering.
const blockClasses = new Map([["█", "g gf"], ["▀", "g gu"], ["▄", "g gl"], ["▌", "g gL"], ["▐", "g gR"]]);

// Row `row` (1-25): runs of cells in one colour (and one block glyph) as one span; a cell the
// bundled font may lack (beyond code page 437, or wide) in a span of its own cell width. The spans
// already there are kept where they can be, so that a new page only changes their text.
function drawRow(row, texts, colours, widths, beyond) {
  const runs = [];
  let run = "";
  let runColour = -1;
  let runBlock;
  const endRun = () => {
    if (run !== "") runs.push([runClass(runColour, runBlock), run]);
    run = "";
  };
  for (let column = 0; column < columns; ++column) {
    if (widths[column] === 0) continue;
    const text = texts[column];
    if (beyond[column]) {
      endRun();
      runs.push([runClass(colours[column], widths[column] === 2 ? "c2" : "c1"), text]);
      runColour = -1;
      continue;
    }
    const block = blockClasses.get(text);
    if (colours[column] !== runColour || block !== runBlock) {
      endRun();
      runColour = colours[column];
      runBlock = block;
    }
    run += text;
  }
  endRun();
  const element = rowElements[row - 1];
  const spans = element.children;
  for (let k = 0; k < runs.length; ++k) {
    const [className, text] = runs[k];
    let span = spans[k];
    if (!span) {
      span = element.appendChild(document.createElement("span"));
    }
    if (span.className !== className) span.className = className;
    if (span.textContent !== text) span.textContent = text;
  }
  while (spans.length > runs.length) element.lastChild.remove();
}

// The first screen the program drew, for whoever measures how soon it comes.
function screenDrawn() {
  if (!firstScreen) return;
  firstScreen = false;
  performance.mark("keldo-first-screen");
}

let bells = 0;
function ringBell() {
  screen.dataset.bells = String(++bells);
  screen.classList.add("bell");
  setTimeout(() => screen.classList.remove("bell"), 100);
}

// ---- The run's state --------------------------------------------------------------------------

// Whether a run is under way: its keys go to it.
let running = false;
let firstScreen = true;
// The key waits so far: one more for each key the run has taken.
let waits = 0;

function setState(state) {
  screen.dataset.state = state;
  if (state === "key-wait") screen.dataset.waits = String(++waits);
  if (state === "ended" || state === "refused") {
    running = false;
    for (const key of keyButtons) key.disabled = true;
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

// ---- Keys -------------------------------------------------------------------------------------

const keys = [];
let keyWaiter = null;
// The page ended the run under way: its key wait gets no more keys.
let runEnding = false;

// Whether a key goes to a run: the one under way, or the first while the program loads.
function takesKeys() {
  return running || screen.dataset.state === "loading";
}

// Answers the key wait under way with `key` (null: the run's input has ended); false when none is.
function answerKeyWait(key) {
  if (!keyWaiter) return false;
  const waiter = keyWaiter;
  keyWaiter = null;
  waiter(key);
  return true;
}

function queueKey(key) {
  if (takesKeys() && !answerKeyWait(key)) keys.push(key);
}

function nextKey() {
  if (runEnding) return Promise.resolve(null);
  if (keys.length > 0) return Promise.resolve(keys.shift());
  return new Promise((resolve) => {
    keyWaiter = resolve;
  });
}

const modifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock",
  "OS", "Fn", "FnLock", "Hyper", "Super", "Symbol", "SymbolLock", "Dead", "Process", "Unidentified"]);

document.addEventListener("keydown", (event) => {
  if (event.isComposing || modifierKeys.has(event.key)) return;
  const target = event.target;
  if (target instanceof HTMLSelectElement || target instanceof HTMLInputElement && target.type !== "file" &&
      target.type !== "checkbox") return;
  if ((target instanceof HTMLButtonElement || target instanceof HTMLInputElement) &&
      (event.key === "Enter" || event.key === " ")) return;
  // The browser's own: its shortcuts with Meta, and copying what is selected.
  if (event.metaKey) return;
  const copying = event.ctrlKey && (event.key === "c" || event.key === "C" || event.key === "Insert");
  if (copying && !document.getSelection().isCollapsed) return;
  if (!takesKeys()) return;
  event.preventDefault();
  // AltGr gives a character, with the Ctrl and Alt it stands for on some systems.
  const altGraph = event.getModifierState("AltGraph") && [...event.key].length === 1;
  queueKey({
    key: event.key,
    code: event.code,
    ctrl: event.ctrlKey && !altGraph,
    alt: event.altKey && !altGraph,
    shift: event.shiftKey,
  });
});

// The buttons and a tap on a slot's row give the keys a keyboard would.
function button(id, key) {
  document.getElementById(id).addEventListener("click", () => {
    queueKey({ key, code: "" });
    screen.focus();
  });
}
button("key-z", "Z");
button("key-page", "Enter");
button("key-esc", "Escape");

let lastPointer = "";
screen.addEventListener("pointerdown", (event) => {
  lastPointer = event.pointerType;
});
screen.addEventListener("click", (event) => {
  if (lastPointer !== "touch" || !document.getSelection().isCollapsed) return;
  const row = rowElements.indexOf(event.target.closest("#screen > div")) + 1;
  if (screen.dataset.state === "prompt") {
    queueKey({ key: "Enter", code: "" });
  } else if (row >= 6 && row <= 21) {
    queueKey({ key: String.fromCharCode(64 + row - 5), code: "" });
  }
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
    runEnding = true;
    answerKeyWait(null);
    if (lockWait) lockWait.abort();
  }
}

// The working folder holds the run's word list and, once taken, its output file.
function prepareFolder(list) {
  const FS = keldo.FS;
  for (const name of FS.readdir(folder)) {
    if (name !== "." && name !== "..") FS.unlink(`${folder}/${name}`);
  }
  if (list) {
    FS.writeFile(`${folder}/${list.name}`, list.bytes);
  } else {
    FS.writeFile(`${folder}/KELDO.DAT`, FS.readFile(sampleList));
  }
}

async function nextRun() {
  if (!pendingRun) await new Promise((resolve) => { runWaiter = resolve; });
  const request = pendingRun;
  pendingRun = null;
  // The keys typed for a run that the page ended are not the next run's; those typed while the
  // program loaded are the first run's.
  if (runEnding) keys.length = 0;
  runEnding = false;
  statusLine.replaceChildren();
  notes.clear();
  if (request.list) say(`Word list: ${request.list.name}`);
  prepareFolder(request.list);
  running = true;
  for (const key of keyButtons) key.disabled = false;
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

// ---- Files ------------------------------------------------------------------------------------

// The stored files, by their names in the working folder; a map for the tab alone where the
// browser offers no storage.
let database = null;
const memoryStore = new Map();
const opened = new Promise((resolve) => {
  let request;
  try {
    request = indexedDB.open("keldo", 1);
  } catch {
    resolve(null);
    return;
  }
  request.onupgradeneeded = () => request.result.createObjectStore("files", { keyPath: "name" });
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => resolve(null);
}).then((result) => {
  database = result;
});

function transaction(mode, work) {
  return new Promise((resolve, reject) => {
    const done = database.transaction("files", mode);
    const result = work(done.objectStore("files"));
    done.oncomplete = () => resolve(result.result);
    done.onerror = done.onabort = () => reject(done.error);
  });
}

async function readStored(name) {
  await opened;
  if (!database) return memoryStore.get(name) || null;
  const record = await transaction("readonly", (files) => files.get(name));
  return record ? record.bytes : null;
}

async function writeStored(name, bytes) {
  await opened;
  if (!database) {
    memoryStore.set(name, bytes);
    return;
  }
  await transaction("readwrite", (files) => files.put({ name, bytes, stored: Date.now() }));
}

// The name in the working folder that `path` names, or null for a file outside it.
function storageName(path) {
  const parts = (path.startsWith("/") ? [] : folder.split("/").filter(Boolean));
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      parts.pop();
    } else {
      parts.push(part);
    }
  }
  const inside = folder.split("/").filter(Boolean);
  if (parts.length <= inside.length || inside.some((part, i) => parts[i] !== part)) return null;
  return parts.slice(inside.length).join("/");
}

// The output file of the run under way (or of the last one), as stored.
let outputName = null;

function showDownload(name) {
  downloadButton.textContent = `Download ${name}`;
  downloadButton.disabled = false;
}

// Holds the lock named `name` until releaseLock is called; false when it is held elsewhere and
// `wait` is not set, or when the wait was given up. A lock granted after the run that asked for it
// let its file go is let go at once.
function lock(name, wait) {
  const generation = lockGeneration;
  return new Promise((resolve) => {
    const options = wait ? { signal: lockWait.signal } : { ifAvailable: true };
    const request = navigator.locks.request(name, options, (granted) => {
      if (!granted || generation !== lockGeneration) {
        resolve(false);
        return undefined;
      }
      lockLetGo = request.catch(() => {});
      return new Promise((release) => {
        releaseLock = release;
        resolve(true);
      });
    });
    request.catch(() => resolve(false));
  });
}

// The hold of the run's output file for this tab: a promise of whether the tab holds its lock (it
// waits while another tab holds it); null for a run without a file to guard.
let holding = null;

// The lock of the file `stored` for this tab, the one asked for early if it is that one: at once
// when no other tab holds it, else, having said so, once that tab lets it go. False when the run
// was ended meanwhile. Where the browser gives the page no locks (an address neither https:// nor
// this machine's), nothing keeps a second tab off the file, and the user is told so.
async function holdLock(stored, early) {
  if (!navigator.locks) {
    say(`${stored} is not guarded against another tab here (browsers give pages their locks on https:// ` +
        "and 127.0.0.1 only): a second tab on it would lose this one's records.");
    return true;
  }
  const generation = lockGeneration;
  // The lock of the run before is the browser's to let go: this tab does not wait for itself.
  if (!early) await lockLetGo;
  const granted = early && early.name === lockName(stored) ? early.granted : lock(lockName(stored), false);
  if (await granted) return !runEnding;
  if (generation !== lockGeneration) return false;
  say(`${stored} is being written by this page in another tab: this run goes on when that one ends ` +
      "(or give another file with out=).");
  setState("waiting");
  lockWait = new AbortController();
  const waited = await lock(lockName(stored), true);
  lockWait = null;
  return waited && !runEnding;
}

async function takeOutputFile(name, appending) {
  // A name with a colon is a device, or no file name here: nothing to store or to guard.
  const stored = name.includes(":") ? null : storageName(name);
  const early = earlyLock;
  earlyLock = null;
  if (early && !(stored !== null && early.name === lockName(stored))) {
    if (await early.granted) releaseOutputFile();
  }
  holding = null;
  if (stored === null) return !runEnding;
  outputName = stored;
  holding = holdLock(stored, early);
  // A run that replaces the file neither reads it nor writes it before its first key: its first
  // screen waits neither for the lock nor for the storage (holdOutputFile waits for the lock).
  if (!appending) {
    readStored(stored).then((bytes) => {
      if (bytes && outputName === stored) showDownload(stored);
    });
    return !runEnding;
  }
  if (!(await holding)) return false;
  // Read once the lock is held: what the other tab wrote is in it.
  const bytes = await readStored(stored);
  if (bytes) showDownload(stored);
  // The word list is never overwritten by the stored file: the run refuses to write it.
  if (bytes && stored !== (chosenList ? chosenList.name : "KELDO.DAT")) {
    keldo.FS.writeFile(`${folder}/${stored}`, bytes);
  }
  return !runEnding;
}

async function holdOutputFile() {
  return holding ? holding : !runEnding;
}

async function storeFile(path) {
  // Never without the lock: a run that could not hold the file has taken no key.
  if (holding && !(await holding)) return true;
  const stored = storageName(path);
  if (stored === null) {
    note(`${path} lies outside the page's folder: it is not kept.`);
    return true;
  }
  try {
    await writeStored(stored, keldo.FS.readFile(stored));
  } catch {
    return false;
  }
  if (!database) note("This browser keeps no files for the page: download the file before you close it.");
  showDownload(stored);
  return true;
}

function releaseOutputFile() {
  ++lockGeneration;
  if (lockWait) lockWait.abort();
  if (releaseLock) releaseLock();
  releaseLock = null;
  holding = null;
}

downloadButton.addEventListener("click", async () => {
  if (!outputName) return;
  const bytes = await readStored(outputName);
  if (!bytes) return;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  link.download = outputName.split("/").pop();
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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
  drawRow, screenDrawn, ringBell, setState, say, keyWaiting: () => keys.length > 0 || runEnding, nextKey,
  discardKeys: () => { keys.length = 0; }, nextRun, takeOutputFile, holdOutputFile, storeFile, releaseOutputFile,
  runLeft,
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
