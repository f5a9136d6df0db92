// The keys: the key events, the buttons under the screen, the slots' buttons and the clicks and
// taps on a slot's row, queued for the run's key waits as a keyboard's type-ahead buffer keeps
// them; and, at each key wait, what the keys taken since the last did, said for screen readers.
import { rowAt, shownSlots } from "./screen.js";

const screen = document.getElementById("screen");
const keyButtons = [...document.querySelectorAll("#keys button")];
const keyStatus = document.getElementById("key-status");

const keys = [];
let keyWaiter = null;
// Whether keys go to a run: the one under way, or the first while the program loads.
let taking = true;
// The page ended the run under way: its key wait gets no more keys.
let inputEnded = false;

// Answers the key wait under way with `key` (null: the run's input has ended); false when none is.
function answerKeyWait(key) {
  if (!keyWaiter) return false;
  const waiter = keyWaiter;
  keyWaiter = null;
  waiter(key);
  return true;
}

function queueKey(key) {
  if (taking && !answerKeyWait(key)) keys.push(key);
}

// The oldest key, waited for; null once the page has ended the run.
export function nextKey() {
  if (inputEnded) return Promise.resolve(null);
  if (keys.length > 0) return Promise.resolve(taken(keys.shift()));
  sayWhatKeysDid();
  return new Promise((resolve) => {
    keyWaiter = (key) => resolve(key && taken(key));
  });
}

export function keyWaiting() {
  return keys.length > 0 || inputEnded;
}

export function discardKeys() {
  keys.length = 0;
}

// A run starts: the keys go to it. Those typed for a run that the page ended are not its; those
// typed while the program loaded are the first run's.
export function openInput() {
  if (inputEnded) keys.length = 0;
  takenKeys.length = 0;
  slotsAtWait = null;
  inputEnded = false;
  taking = true;
  for (const key of keyButtons) key.disabled = false;
}

// The run has ended: no run takes keys until the next starts.
export function closeInput() {
  taking = false;
  for (const key of keyButtons) key.disabled = true;
}

// The page ends the run under way: its input runs out, as a redirected input's does.
export function endInput() {
  inputEnded = true;
  answerKeyWait(null);
}

const modifierKeys = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "NumLock", "ScrollLock",
  "OS", "Fn", "FnLock", "Hyper", "Super", "Symbol", "SymbolLock", "Dead", "Process", "Unidentified"]);

// The character the key bears, for a letter or digit key ("KeyA": "a"); "" for another key.
function engraved(code) {
  if (/^Key[A-Z]$/.test(code)) return code[3].toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code[5];
  return "";
}

// A character typed with AltGr: the browser says so (getModifierState), or, as Windows reports
// AltGr, Ctrl and Alt give a character that is not the one the key bears.
function altGraphCharacter(event) {
  if ([...event.key].length !== 1 || event.metaKey) return false;
  if (event.getModifierState("AltGraph")) return true;
  return event.ctrlKey && event.altKey && event.key.toLowerCase() !== engraved(event.code);
}

// The keys the browser keeps: Tab moves the focus; Ctrl, Alt and Meta make its shortcuts (but for
// the characters of AltGr); F5 reloads, F11 fills the screen, F12 opens its tools.
function browsersKey(event) {
  if (event.key === "Tab" || event.key === "F5" || event.key === "F11" || event.key === "F12") return true;
  return (event.ctrlKey || event.altKey || event.metaKey) && !altGraphCharacter(event);
}

document.addEventListener("keydown", (event) => {
  if (event.isComposing || modifierKeys.has(event.key)) return;
  const target = event.target;
  if (target instanceof HTMLSelectElement || target instanceof HTMLInputElement && target.type !== "file" &&
      target.type !== "checkbox") return;
  // A button's own keys press it: a slot's button sends its slot.
  if ((target instanceof HTMLButtonElement || target instanceof HTMLInputElement) &&
      (event.key === "Enter" || event.key === " ")) return;
  if (browsersKey(event)) return;
  if (!taking) return;
  event.preventDefault();
  queueKey({ key: event.key, code: event.code, shift: event.shiftKey });
});

// The buttons and a click or tap on a slot's row give the keys a keyboard would. The focus goes
// back to the screen, without scrolling a phone's page down to it.
function button(id, key) {
  document.getElementById(id).addEventListener("click", () => {
    queueKey({ key, code: "" });
    screen.focus({ preventScroll: true });
  });
}
button("key-z", "Z");
button("key-page", "Enter");
button("key-esc", "Escape");

// Slot `slot` (1-16) chosen by a pointer or a button; at the exit prompt, the key it waits for.
function chooseSlot(slot) {
  if (screen.dataset.state === "prompt") {
    queueKey({ key: "Enter", code: "" });
  } else if (shownSlots()[slot - 1]) {
    queueKey({ key: String.fromCharCode(64 + slot), code: "" });
  }
}

document.getElementById("slots").addEventListener("click", (event) => {
  const slot = event.target.closest("button[data-slot]");
  if (slot) chooseSlot(Number(slot.dataset.slot));
});

// A click on the screen that selects nothing: a drag that selects text, to copy an alias, sends
// nothing. At the exit prompt a tap anywhere on the screen is its key, as the rows are too small
// there to aim at.
screen.addEventListener("click", (event) => {
  if (!document.getSelection().isCollapsed) return;
  const row = rowAt(event.clientY);
  if (row >= 6 && row <= 21) {
    chooseSlot(row - 5);
  } else if (screen.dataset.state === "prompt") {
    queueKey({ key: "Enter", code: "" });
  }
});

// ---- What the keys did ------------------------------------------------------------------------

// The keys the run took since its last key wait, and the slots that wait showed.
const takenKeys = [];
let slotsAtWait = null;

function taken(key) {
  takenKeys.push(key);
  return key;
}

const namedKeys = new Set(["Enter", "Backspace", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home",
  "End", "Insert", "Delete", "PageUp", "PageDown", "F1", "F2", "F3", "F4", "F6", "F7", "F8", "F9", "F10"]);

// What a key does on the selection page: a slot's number, "all", "leave", "page" (a new page), or
// null for a key that gives the program nothing (a key that a terminal has no bytes for).
function keyCommand(key) {
  if (/^[a-pA-P]$/.test(key.key)) return key.key.toUpperCase().charCodeAt(0) - 64;
  if (key.key === "z" || key.key === "Z") return "all";
  if (key.key === "Escape") return "leave";
  return [...key.key].length === 1 || namedKeys.has(key.key) ? "page" : null;
}

// `count` aliases as a sentence says it.
export function aliases(count) {
  return count === 1 ? "1 alias" : `${count} aliases`;
}

// What the keys taken did, from the slots shown before them and now: each send, repeated send and
// new page in the order typed.
function whatKeysDid(keys, before, now) {
  const said = [];
  let slots = before.map((slot) => slot && { ...slot });
  for (const key of keys) {
    const command = keyCommand(key);
    if (command === "page") {
      said.push(`New page: ${aliases(now.filter((slot) => slot).length)}, none sent.`);
      slots = now.map((slot) => slot && { ...slot, sent: false });
    } else if (command === "all") {
      const fresh = slots.filter((slot) => slot && !slot.sent);
      if (fresh.length === 0) {
        said.push("Z: every alias of the page was sent already.");
      } else if (fresh.length === slots.filter((slot) => slot).length) {
        said.push(`Z sent all ${aliases(fresh.length)} of the page.`);
      } else {
        said.push(`Z sent the ${aliases(fresh.length)} not sent yet: ${fresh.map((slot) => slot.alias).join(", ")}.`);
      }
      for (const slot of fresh) slot.sent = true;
    } else if (typeof command === "number" && slots[command - 1]) {
      const slot = slots[command - 1];
      const letter = String.fromCharCode(64 + command);
      said.push(slot.sent ? `${letter} was sent already: ${slot.alias}.` : `Sent ${letter}: ${slot.alias}.`);
      slot.sent = true;
    }
  }
  return said.join(" ");
}

// At a key wait of the selection page: says what the keys taken since the last did.
function sayWhatKeysDid() {
  if (screen.dataset.state !== "key-wait") {
    takenKeys.length = 0;
    slotsAtWait = null;
    return;
  }
  const now = shownSlots();
  const said = slotsAtWait && takenKeys.length > 0 ? whatKeysDid(takenKeys, slotsAtWait, now) : "";
  takenKeys.length = 0;
  slotsAtWait = now;
  // A new text node each time, so that a line said twice in a row is said again.
  if (said !== "") keyStatus.replaceChildren(document.createTextNode(said));
}
