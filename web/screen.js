// The screen: 80 x 25 cells, one element a row, drawn as the program draws them, in the sixteen
// colours, as large as the window lets it be; and its bell. What the rows show of the selection
// page, read back from them, makes the page's own controls: a button for each slot shown, and the
// banner as an image, for the screen readers, the pointers and the phones.

const rows = 25;
const columns = 80;
// DejaVu Sans Mono: the advance of every glyph and the line height, in em.
const cellWidth = 1233 / 2048;
const cellHeight = 1.1640625;

const screen = document.getElementById("screen");
const frame = document.getElementById("frame");
const display = document.getElementById("display");
// Where 80 columns would make the text smaller than 16 px (80 x 1233/2048 em at 16 px is 770.6 px),
// the page shows its slots as large rows (page.css, which says the same width).
const narrow = matchMedia("(max-width: 770px)");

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

// The screen as large as the window lets it be, in its own proportions; its rows are whole device
// pixels high, so that their backgrounds meet without seams. In a narrow window the slots' large
// rows come first and the screen takes the window's width under them; it is no stop of the Tab
// key there, where it shows under the rows that Tab goes through.
function fitScreen() {
  const pixels = devicePixelRatio || 1;
  const height = narrow.matches ? Infinity : frame.clientHeight;
  const font = Math.min(frame.clientWidth / (columns * cellWidth), height / (rows * cellHeight));
  let row = Math.round(font * cellHeight * pixels) / pixels;
  if (row * rows > height) row = Math.floor(height / rows * pixels) / pixels;
  display.style.fontSize = `${font}px`;
  display.style.setProperty("--row", `${Math.max(row, 1 / pixels)}px`);
  screen.tabIndex = narrow.matches ? -1 : 0;
}
// The observer fits it before the page is first shown; a layout forced now would only make the
// program start later.
new ResizeObserver(fitScreen).observe(frame);
narrow.addEventListener("change", fitScreen);

// The row (1-25) at `y` (a pointer's clientY) on the screen; 0 for none. Taken from where the rows
// lie, not from the element hit: a row's backgrounds reach a pixel under the next (page.css).
export function rowAt(y) {
  const { top, height } = rowElements[0].getBoundingClientRect();
  const row = Math.floor((y - top) / height) + 1;
  return row >= 1 && row <= rows ? row : 0;
}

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
export function drawRow(row, texts, colours, widths, beyond) {
  drawnTexts[row - 1] = texts;
  drawnColours[row - 1] = colours;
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
  // Block glyphs are drawings, not words: in a row that has them, they and the blanks between them
  // are left out of what screen readers read (the banner is read as its image, #banner), as is a
  // row of blanks.
  const drawing = runs.some(([className]) => className.includes(" g "));
  const blank = runs.every(([, text]) => text.trim() === "");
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
    const unread = blank || drawing && (className.includes(" g ") || text.trim() === "") ? "true" : null;
    if (span.ariaHidden !== unread) span.ariaHidden = unread;
  }
  while (spans.length > runs.length) element.lastChild.remove();
}

// ---- What the rows show: the slots and the title ------------------------------------------------

// Each row's cells as last drawn: their texts and colour bytes.
const drawnTexts = Array.from({ length: rows }, () => new Array(columns).fill(" "));
const drawnColours = Array.from({ length: rows }, () => new Uint8Array(columns));

// The selection page's slots A to P are rows 6 to 21: the slot's letter in column 1, blanks to
// column 13, the alias from column 14; a slot sent has its letter in the mark's colours, bright
// white on red (screens/selection_page.h).
const firstSlotRow = 6;
const slotCount = 16;
const aliasColumn = 14;
const markColour = 0x4f;
const blockGlyphs = new Set(blockClasses.keys());

const slotsElement = document.getElementById("slots");
const slotButtons = [];
for (let slot = 1; slot <= slotCount; ++slot) {
  const button = document.createElement("button");
  button.type = "button";
  button.hidden = true;
  button.dataset.slot = String(slot);
  button.style.gridRow = String(slot);
  const letter = button.appendChild(document.createElement("span"));
  letter.className = "letter";
  letter.textContent = String.fromCharCode(64 + slot);
  button.append(" ");
  button.appendChild(document.createElement("span")).className = "alias";
  slotButtons.push(button);
}
slotsElement.replaceChildren(...slotButtons);

const title = document.getElementById("title");
const titleLines = [...Array(3)].map(() => document.createElement("span"));
document.getElementById("title-lines").replaceChildren(...titleLines);

// The slots as the screen shows them: for each of A to P, null when its row shows no slot, else
// its alias and whether it was sent.
let shown = new Array(slotCount).fill(null);
export function shownSlots() {
  return shown;
}

function readSlot(slot) {
  const texts = drawnTexts[firstSlotRow + slot - 2];
  if (texts[0] !== String.fromCharCode(64 + slot)) return null;
  for (let column = 1; column < aliasColumn - 1; ++column) if (texts[column] !== " ") return null;
  const alias = texts.slice(aliasColumn - 1).join("").trimEnd();
  if (alias === "") return null;
  return { alias, sent: drawnColours[firstSlotRow + slot - 2][0] === markColour };
}

// The title's rows 2 to 4: the banner in columns 1 to 31, in block glyphs and blanks, and the
// title's lines after it; null when the rows show no banner.
function readTitle() {
  const lines = [];
  let glyphs = 0;
  for (let row = 2; row <= 4; ++row) {
    const texts = drawnTexts[row - 1];
    for (let column = 0; column < 31; ++column) {
      if (blockGlyphs.has(texts[column])) ++glyphs;
      else if (texts[column] !== " ") return null;
    }
    lines.push(texts.slice(31).join("").trim());
  }
  return glyphs > 0 ? lines : null;
}

function showSlots() {
  const slots = [];
  for (let slot = 1; slot <= slotCount; ++slot) {
    const found = readSlot(slot);
    slots.push(found);
    const button = slotButtons[slot - 1];
    const row = rowElements[firstSlotRow + slot - 2];
    const hidden = found === null;
    if (button.hidden !== hidden) button.hidden = hidden;
    // The button stands for its row, which screen readers then leave out.
    const unread = hidden ? null : "true";
    if (row.ariaHidden !== unread) row.ariaHidden = unread;
    if (hidden) continue;
    const alias = button.lastChild;
    if (alias.textContent !== found.alias) alias.textContent = found.alias;
    const pressed = String(found.sent);
    if (button.ariaPressed !== pressed) button.ariaPressed = pressed;
  }
  shown = slots;
  const lines = readTitle();
  if (title.hidden !== (lines === null)) title.hidden = lines === null;
  if (lines === null) return;
  lines.forEach((line, k) => {
    if (titleLines[k].textContent !== line) titleLines[k].textContent = line;
  });
}

// The rows drawn since the last call make the screen as the program has it now. The first screen
// is marked for whoever measures how soon it comes.
let firstScreen = true;
export function screenDrawn() {
  showSlots();
  if (!firstScreen) return;
  firstScreen = false;
  performance.mark("keldo-first-screen");
}

let bells = 0;
export function ringBell() {
  screen.dataset.bells = String(++bells);
  screen.classList.add("bell");
  setTimeout(() => screen.classList.remove("bell"), 100);
}
