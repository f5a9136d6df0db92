#!/usr/bin/env node
// A million aliases from the JavaScript module beside keldo -n for the same list and second, run
// in turn so that both meet the same load on the machine:
//   node bench/jsmodule/aliases_bench.mjs [--list FILE | --words N] [--count N] [--runs R] [--at WHEN]
// The module is build/jsmodule/package (make jsmodule), the program build/default/keldo (make
// build), run by /bin/sh. The list is the sample list data/KELDO.DAT, a FILE, or N different words made up (w0,
// w1*, ... one in seven a lead word, one in eleven a tail word), nearly all of whose aliases are
// different. keldo -n writes to /dev/null. The module's times, its module loaded once: aliases()
// giving the array of strings, that array written to /dev/null as keldo -n writes it, one alias a
// line, and aliasText() written there. Goal: the module at no less than a third of keldo -n's
// speed (a ratio of at most 3).
import { spawnSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";
import { setFlagsFromString } from "node:v8";
import { runInNewContext } from "node:vm";

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { values } = parseArgs({
  options: {
    list: { type: "string" },
    words: { type: "string" },
    count: { type: "string", default: "1000000" },
    runs: { type: "string", default: "15" },
    at: { type: "string", default: "12:34:56" },
  },
});
const program = process.env.KELDO_PROGRAM ?? join(sourceDir, "build/default/keldo");
const moduleDir = resolve(process.env.KELDO_JS_MODULE ?? join(sourceDir, "build/jsmodule/package"));
const { aliases, aliasText } = await import(pathToFileURL(join(moduleDir, "keldo.js")));

// The made-up list is written to a folder of the bench's own, removed at the end.
const scratch = values.words !== undefined ? mkdtempSync(join(tmpdir(), "keldo-bench-")) : undefined;
let listFile = values.list ?? join(sourceDir, "data/KELDO.DAT");
if (scratch !== undefined) {
  listFile = join(scratch, "words.txt");
  const words = Array.from({ length: Number(values.words) }, (_, i) => `w${i.toString(16)}${i % 7 === 0 ? "*" : i % 11 === 0 ? "." : ""}`);
  writeFileSync(listFile, words.map((word) => `${word}\r\n`).join(""));
}
const list = readFileSync(listFile);
const count = Number(values.count);
const runs = Number(values.runs);

// Each timed call starts on a heap without the garbage of the one before, so that it pays for
// collecting what it makes and not what another left.
setFlagsFromString("--expose-gc");
const collectGarbage = runInNewContext("gc");

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// keldo -n run five times in a row by a shell, as a user runs it, so that what Node takes to
// start a process of its own counts a fifth.
const programRuns = 5;
function timeProgram() {
  collectGarbage();
  const start = performance.now();
  const run = spawnSync(
    "/bin/sh",
    ["-c", `for i in 1 2 3 4 5; do "$0" -n "$1" --at "$2" --list "$3" || exit 1; done`, program, String(count), values.at, listFile],
    { stdio: ["ignore", "ignore", "inherit"] },
  );
  if (run.status !== 0) throw new Error(`${program} failed: ${run.status ?? run.signal}`);
  return (performance.now() - start) / programRuns;
}

function timeModule() {
  collectGarbage();
  const start = performance.now();
  const given = aliases({ list, count, at: values.at });
  const time = performance.now() - start;
  if (given.length !== count) throw new Error(`the module gave ${given.length} aliases`);
  return time;
}

const devNull = openSync("/dev/null", "w");
function timeModuleWriting() {
  collectGarbage();
  const start = performance.now();
  const given = aliases({ list, count, at: values.at });
  writeSync(devNull, given.length === 0 ? "" : `${given.join("\n")}\n`);
  return performance.now() - start;
}

function timeTextWriting() {
  collectGarbage();
  const start = performance.now();
  writeSync(devNull, aliasText({ list, count, at: values.at }));
  return performance.now() - start;
}

try {
  // A first run of each warms the caches and the module's compiled code.
  timeProgram();
  timeModule();
  timeModuleWriting();
  timeTextWriting();
  const programTimes = [];
  const moduleTimes = [];
  const writingTimes = [];
  const textTimes = [];
  for (let run = 0; run < runs; ++run) {
    programTimes.push(timeProgram());
    moduleTimes.push(timeModule());
    writingTimes.push(timeModuleWriting());
    textTimes.push(timeTextWriting());
  }
  const native = median(programTimes);
  const module = median(moduleTimes);
  const writing = median(writingTimes);
  const text = median(textTimes);
  const shownList = values.words !== undefined ? `${values.words} made-up words` : listFile;
  console.log(`${count} aliases from ${shownList} at ${values.at}, median of ${runs} runs:`);
  console.log(`  keldo -n > /dev/null               ${native.toFixed(1)} ms`);
  console.log(`  aliases()                          ${module.toFixed(1)} ms  ratio ${(module / native).toFixed(2)} (goal at most 3)`);
  console.log(`  aliases(), written to /dev/null    ${writing.toFixed(1)} ms  ratio ${(writing / native).toFixed(2)}`);
  console.log(`  aliasText(), written to /dev/null  ${text.toFixed(1)} ms  ratio ${(text / native).toFixed(2)}`);
} finally {
  closeSync(devNull);
  if (scratch !== undefined) rmSync(scratch, { recursive: true, force: true });
}
