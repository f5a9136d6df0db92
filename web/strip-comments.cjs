// The page's script `source` as the page serves it, written to `target`: without its comments,
// which are a third of what the scripts weigh gzipped and say nothing to the browser. Each comment
// leaves the line ends it held, so that a line the browser names is the source's line (a block
// comment within a line leaves a space, which keeps the tokens around it apart). The script
// is read by acorn (Debian's node-acorn, which Emscripten's own tools use), and a script that it
// cannot read fails the build.
//
//   node strip-comments.cjs SOURCE TARGET
const { parse } = require("acorn");
const { readFileSync, writeFileSync } = require("node:fs");

const [source, target] = process.argv.slice(2);
const text = readFileSync(source, "utf8");
const comments = [];
parse(text, {
  ecmaVersion: "latest",
  sourceType: "module",
  onComment: (block, body, start, end) => comments.push({ block, start, end }),
});
let served = "";
let at = 0;
for (const { block, start, end } of comments) {
  const lineEnds = text.slice(start, end).replace(/[^\n]/g, "");
  const within = block && lineEnds === "";
  // The blanks before a comment that ends its line go with it.
  const before = text.slice(at, start);
  served += within ? `${before} ` : before.replace(/[ \t]+$/, "") + lineEnds;
  at = end;
}
served += text.slice(at);
writeFileSync(target, served);
