// The README's example of the module runs, and prints what the README says it prints.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { moduleUrl, scratchFolder, sourceDir } from "./support.mjs";

let scratch;
before(() => {
  scratch = scratchFolder();
});
after(() => scratch.remove());

// The first block of `language` in the README's section `title`, and the plain block after it.
function readmeBlocks(title, language) {
  const readme = readFileSync(join(sourceDir, "README.md"), "utf8");
  const start = readme.indexOf(`\n## ${title}\n`);
  assert.notEqual(start, -1, `no section ${title} in the README`);
  const section = readme.slice(start + 1, readme.indexOf("\n## ", start + 1));
  const blocks = [...section.matchAll(/```(\w*)\n(.*?)```/gs)];
  const code = blocks.findIndex((block) => block[1] === language);
  assert.notEqual(code, -1, `no ${language} block in ${title}`);
  assert.ok(code + 1 < blocks.length && blocks[code + 1][1] === "", `no output block after the ${language} block`);
  return { code: blocks[code][2], output: blocks[code + 1][2] };
}

test("the example of From JavaScript", { timeout: 60_000 }, () => {
  const { code, output } = readmeBlocks("From JavaScript", "js");
  const shownImport = '"./build/web/jsmodule/keldo.js"';
  assert.ok(code.includes(shownImport), "the example imports the module as built");
  // Saved at the top of the tree, the example imports the built module; saved here, the module
  // under test. It is run at the top of the tree, where it reads the sample list.
  const example = join(scratch.path, "example.mjs");
  writeFileSync(example, code.replace(shownImport, JSON.stringify(moduleUrl)));
  const run = spawnSync(process.execPath, [example], { cwd: sourceDir, timeout: 30_000, killSignal: "SIGKILL", encoding: "utf8" });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, output);
});
