// The page's folder as it is served, made from the files as the build staged them (the program,
// the page's own files, the icons): each file that another names gets its content's hash in its
// name (keldo.wasm becomes keldo.0123456789.wasm), and those that name it are rewritten to the
// new name first, so that a file's name changes whenever its bytes do and a host may cache it for
// good. index.html, the service worker, the manifest and the licence texts keep their names. The
// service worker gets the list of every file with the start of its SHA-256, which is its version;
// and each file that compresses gets a gzip copy beside it (name.gz), for a host that serves those:
// made by zopfli where KELDO_ZOPFLI names it (a twentieth smaller than zlib's best), else by zlib.
// Each script but the service worker begins with the comment that has the browser compile all of
// it at once.
//
//   node page-folder.cjs STAGED PAGE FILE...   (each FILE a path inside STAGED)
const { parse } = require("acorn");
const { execFileSync } = require("node:child_process");
const { createHash } = require("node:crypto");
const { mkdirSync, readFileSync, rmSync, writeFileSync } = require("node:fs");
const { dirname, extname, join, posix } = require("node:path");
const { gzipSync } = require("node:zlib");

const [staged, page, ...names] = process.argv.slice(2);
const serviceWorker = "service-worker.js";
const keepsItsName = (name) => ["index.html", serviceWorker, "keldo.webmanifest"].includes(name) ||
  /(^|\/)LICENSE[^/]*$/.test(name);
const compresses = (name) => !/\.(png|woff2)$/.test(name);

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

names.sort();
const contents = new Map(names.map((name) => [name, readFileSync(join(staged, name))]));

// The places in file `name` that name another file of the folder, as [start, end, file] (the
// text between start and end is the reference as written).
function references(name, text) {
  const found = [];
  const add = (start, end, written) => {
    if (/^[a-z]+:|^\/|^#/i.test(written)) return;
    const target = posix.normalize(posix.join(posix.dirname(name), written.replace(/^\.\//, "")));
    if (contents.has(target)) found.push([start, end, target]);
  };
  const ending = extname(name);
  if (ending === ".js") {
    const literal = (node) => node && node.type === "Literal" && typeof node.value === "string";
    const visit = (node) => {
      if (!node || typeof node.type !== "string") return;
      const source = ["ImportDeclaration", "ExportNamedDeclaration", "ExportAllDeclaration", "ImportExpression"]
        .includes(node.type) ? node.source : null;
      // new URL("file", import.meta.url)
      const url = node.type === "NewExpression" && node.callee.name === "URL" && node.arguments.length === 2 &&
        node.arguments[1].type === "MemberExpression" && node.arguments[1].object.type === "MetaProperty"
        ? node.arguments[0] : null;
      for (const reference of [source, url]) {
        if (literal(reference)) add(reference.start + 1, reference.end - 1, reference.value);
      }
      for (const value of Object.values(node)) {
        if (Array.isArray(value)) value.forEach(visit);
        else if (value && typeof value === "object") visit(value);
      }
    };
    visit(parse(text, { ecmaVersion: "latest", sourceType: "module" }));
  } else if (ending === ".css") {
    for (const match of text.matchAll(/url\(\s*(["']?)([^"')]+)\1\s*\)/g)) {
      const start = match.index + match[0].indexOf(match[2], 4);
      add(start, start + match[2].length, match[2]);
    }
  } else if (ending === ".html") {
    for (const match of text.matchAll(/\s(?:href|src)="([^"]+)"/g)) {
      const start = match.index + match[0].indexOf('"') + 1;
      add(start, start + match[1].length, match[1]);
    }
  } else if (ending === ".webmanifest") {
    for (const match of text.matchAll(/"src":\s*"([^"]+)"/g)) {
      const start = match.index + match[0].lastIndexOf(match[1]);
      add(start, start + match[1].length, match[1]);
    }
  }
  return found.sort((a, b) => a[0] - b[0]);
}

// The names as served, each file's worked out after those it names (which therefore form no cycle).
const served = new Map();
const bytesServed = new Map();
function serve(name, path = []) {
  if (served.has(name)) return served.get(name);
  if (path.includes(name)) throw new Error(`page-folder: ${[...path, name].join(" -> ")} name each other in a cycle`);
  let bytes = contents.get(name);
  if (/\.(js|css|html|webmanifest)$/.test(name) && name !== serviceWorker) {
    // The comments of the style sheet and of index.html say nothing to the browser.
    let text = bytes.toString("utf8");
    if (name.endsWith(".css")) text = text.replace(/\/\*[^]*?\*\/\n?/g, "");
    if (name.endsWith(".html")) text = text.replace(/<!--[^]*?-->\n?/g, "");
    let rewritten = "";
    let at = 0;
    for (const [start, end, target] of references(name, text)) {
      const targetName = posix.relative(posix.dirname(name), serve(target, [...path, name]));
      // A module's import names a file as "./file", never bare.
      const prefix = text.startsWith("./", start) && !targetName.startsWith("../") ? "./" : "";
      rewritten += text.slice(at, start) + prefix + targetName;
      at = end;
    }
    // Every script of the page but the service worker runs as the page starts: the comment asks the
    // browser to compile all of a script's functions as it reads the script, in the background,
    // rather than each on the page's own thread when it is first called (a new tab has no compiled
    // code of the page's to start from). It takes the first line where that is empty (a script
    // whose comments were taken out), so that the script's lines stay those of its source.
    let served = rewritten + text.slice(at);
    if (name.endsWith(".js")) served = `//# allFunctionsCalledOnLoad${served.startsWith("\n") ? "" : "\n"}${served}`;
    bytes = Buffer.from(served);
  }
  const ending = extname(name);
  const servedName = keepsItsName(name) ? name
    : `${name.slice(0, name.length - ending.length)}.${sha256(bytes).slice(0, 10)}${ending}`;
  served.set(name, servedName);
  bytesServed.set(servedName, bytes);
  return servedName;
}
for (const name of names) if (name !== serviceWorker) serve(name);

// The service worker's list: every file but itself.
const list = Object.fromEntries([...bytesServed].map(([name, bytes]) => [name, sha256(bytes).slice(0, 16)]).sort());
const worker = contents.get(serviceWorker).toString("utf8");
const emptyList = /^const files = \{\};$/m;
if (!emptyList.test(worker)) throw new Error(`page-folder: no line "const files = {};" in ${serviceWorker}`);
bytesServed.set(serviceWorker, Buffer.from(worker.replace(emptyList, `const files = ${JSON.stringify(list)};`)));

rmSync(page, { recursive: true, force: true });
for (const [name, bytes] of bytesServed) {
  mkdirSync(dirname(join(page, name)), { recursive: true });
  writeFileSync(join(page, name), bytes);
  if (!compresses(name)) continue;
  const zopfli = process.env.KELDO_ZOPFLI;
  writeFileSync(join(page, `${name}.gz`), zopfli ? execFileSync(zopfli, ["-c", join(page, name)], { maxBuffer: 1 << 26 })
    : gzipSync(bytes, { level: 9 }));
}
