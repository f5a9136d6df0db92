// What the page shows in the screen's place: a notice over the screen, dimmed under it (a run that
// waits for another tab's file, a file or an address the page cannot run, a question), and the end
// of a run (its file's aliases, to copy, download or run again). page.js says what they hold and
// what their buttons do; here they are drawn.

const frame = document.getElementById("frame");

function panel(id, label) {
  const element = document.createElement("section");
  element.id = id;
  element.hidden = true;
  element.setAttribute("aria-label", label);
  frame.append(element);
  return element;
}

const notice = panel("notice", "What the page asks");
const end = panel("end", "The end of the run");

export function button({ id, label, title, act }) {
  const element = document.createElement("button");
  element.type = "button";
  if (id) element.id = id;
  element.textContent = label;
  if (title) element.title = title;
  element.addEventListener("click", act);
  return element;
}

function paragraph(parts) {
  const element = document.createElement("p");
  element.append(...parts);
  return element;
}

// ---- The notice -------------------------------------------------------------------------------

// Shows the notice of `kind` ("waiting", "file-refused", "address-refused", "new-file"): its lines
// (each a text, or the texts and elements of a paragraph) and its buttons ({ id, label, title,
// act }, or an element such as a link or a field), the screen dimmed under it and out of reach.
export function showNotice(kind, lines, buttons = []) {
  notice.dataset.kind = kind;
  const actions = document.createElement("div");
  actions.className = "actions";
  actions.append(...buttons.map((b) => (b instanceof Element ? b : button(b))));
  notice.replaceChildren(...lines.map((line) => paragraph([line].flat())), actions);
  notice.hidden = false;
  frame.classList.add("noticed");
  const first = actions.querySelector("button, a, input");
  if (first && (document.activeElement === document.body || document.activeElement?.id === "screen")) first.focus();
}

// Hides the notice, if it is of `kind` (of any kind without one).
export function hideNotice(kind = null) {
  if (kind !== null && notice.dataset.kind !== kind) return;
  notice.hidden = true;
  delete notice.dataset.kind;
  frame.classList.remove("noticed");
}

// The kind of the notice shown, or null.
export function noticeShown() {
  return notice.hidden ? null : notice.dataset.kind;
}

// A field for another output file name, filled in with `suggested`, and its button, which gives
// `use` the name typed.
export function nameField(suggested, use) {
  const form = document.createElement("form");
  form.className = "name-field";
  const label = document.createElement("label");
  const input = document.createElement("input");
  input.id = "other-name-input";
  input.type = "text";
  input.value = suggested;
  input.spellcheck = false;
  input.autocomplete = "off";
  label.append("Another name ", input);
  const submit = document.createElement("button");
  submit.type = "submit";
  submit.id = "other-name";
  submit.textContent = "Use another name";
  form.append(label, submit);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    if (input.value.trim() !== "") use(input.value.trim());
  });
  return form;
}

// ---- The end of a run -------------------------------------------------------------------------

// Where the buttons that the end view carries stood before: each with the node it was put back
// before.
let carried = [];

// Copies `text`; says so on `element` (a button) for a moment.
async function copy(text, element) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    element.textContent = "Select and copy";
    return;
  }
  const label = element.textContent;
  element.textContent = "Copied";
  element.classList.add("copied");
  setTimeout(() => {
    element.textContent = label;
    element.classList.remove("copied");
  }, 1500);
}

// Shows the end of a run in the screen's place: `title`, `summary` (a text), the aliases of the
// file (texts; null while they are read), `link` (the address that shows the same pages again, an
// element), and the page's own buttons `carry` (Download, Run again), which stand in the view
// until it is hidden.
export function showEnd({ title, summary, aliases, link, carry }) {
  const heading = document.createElement("h2");
  heading.textContent = title;
  const actions = document.createElement("div");
  actions.className = "actions";
  carried = carry.map((element) => {
    const marker = document.createComment(element.id);
    element.before(marker);
    return { element, marker };
  });
  const copyAll = button({ id: "copy-all", label: "Copy all", title: "Copy every alias of the file, one a line",
    act: () => copy(end.aliases.join("\n"), copyAll) });
  actions.append(carry[0], copyAll, ...carry.slice(1));
  const list = document.createElement("ol");
  list.id = "end-aliases";
  end.replaceChildren(heading, paragraph([summary]), actions, paragraph([link]), list);
  end.hidden = false;
  frame.classList.add("ended");
  showAliases(aliases ?? []);
}

// The aliases of the file in the end view, each with its Copy button.
export function showAliases(aliases) {
  const list = end.querySelector("#end-aliases");
  if (!list) return;
  end.aliases = aliases;
  list.replaceChildren(...aliases.map((alias, k) => {
    const item = document.createElement("li");
    const text = document.createElement("span");
    text.textContent = alias;
    item.append(text, button({ label: "Copy", title: `Copy ${alias}`, act: (event) => copy(alias, event.currentTarget) }));
    item.dataset.index = String(k);
    return item;
  }));
  const copyAll = end.querySelector("#copy-all");
  if (copyAll) copyAll.disabled = aliases.length === 0;
}

// Hides the end view, its buttons back where they stood.
export function hideEnd() {
  for (const { element, marker } of carried) {
    marker.replaceWith(element);
  }
  carried = [];
  end.hidden = true;
  end.replaceChildren();
  frame.classList.remove("ended");
}
