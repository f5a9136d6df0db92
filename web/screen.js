// The screen: 80 x 25 cells, one element a row, drawn as the program draws them, in the sixteen
// colours, as large as the window lets it be; and its bell.

const rows = 25;
const columns = 80;
// DejaVu Sans Mono: the advance of every glyph and the line height, in em.
const cellWidth = 1233 / 2048;
const cellHeight = 1.1640625;

const screen = document.getElementById("screen");
const frame = document.getElementById("frame");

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

// The row (1-25) that `element` lies in; 0 for none.
export function rowOf(element) {
  return rowElements.indexOf(element.closest("#screen > div")) + 1;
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
let firstScreen = true;
export function screenDrawn() {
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
