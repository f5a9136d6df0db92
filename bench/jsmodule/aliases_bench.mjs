#!/usr/bin/env node
// A million aliases from the JavaScript module beside keldo -n for the same list and second, run
// in turn so that both meet the same load on the machine:
//   node bench/jsmodule/aliases_bench.mjs [--list FILE] [--count N] [--runs R] [--at WHEN]
// The module is build/jsmodule/package (make web or make jsmodule), the program build/default/keldo (make build); the
// list defaults to the sample list data/KELDO.DAT. keldo -n writes to /dev/null. The module's
// times, its module loaded once: aliases() giving the array of strings, and that array written to
// /dev/null as keldo -n writes it, one alias a line. Goal: aliases() at no less than a third of
// keldo -n's speed (a ratio of at most 3).
import { spawnSync } from "node:child_process";
import { closeSync, openSync, readFileSync, writeSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { values } = parseArgs({
  options: {
    list: { type: "string", default: join(sourceDir, "data/KELDO.DAT") },
    count: { type: "string", default: "1000000" },
    runs: { type: "string", default: "15" },
    at: { type: "string", default: "12:34:56" },
  },
});
const program = process.env.KELDO_PROGRAM ?? join(sourceDir, "build/default/keldo");
const moduleDir = resolve(process.env.KELDO_JS_MODULE ?? join(sourceDir, "build/jsmodule/package"));
const { aliases } = await import(pathToFileURL(join(moduleDir, "keldo.js")));
const list = readFileSync(values.list);
const count = Number(values.count);
const runs = Number(values.runs);

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function timeProgram() {
  const start = performance.now();
  const run = spawnSync(program, ["-n", String(count), "--at", values.at, "--list", values.list], {
    stdio: ["ignore", "ignore", "inherit"],
  });
  if (run.status !== 0) throw new Error(`${program} failed: ${run.status ?? run.signal}`);
  return performance.now() - start;
}

function timeModule() {
  const start = performance.now();
  const given = aliases({ list, count, at: values.at });
  const time = performance.now() - start;
  if (given.length !== count) throw new Error(`the module gave ${given.length} aliases`);
  return time;
}

const devNull = openSync("/dev/null", "w");
function timeModuleWriting() {
  const start = performance.now();
  const given = aliases({ list, count, at: values.at });
  writeSync(devNull, given.length === 0 ? "" : `${given.join("\n")}\n`);
  return performance.now() - start;
}

// A first run of each warms the caches and the module's compiled code.
timeProgram();
timeModule();
timeModuleWriting();
const programTimes = [];
const moduleTimes = [];
const writingTimes = [];
for (let run = 0; run < runs; ++run) {
  programTimes.push(timeProgram());
  moduleTimes.push(timeModule());
  writingTimes.push(timeModuleWriting());
}
closeSync(devNull);
const native = median(programTimes);
const module = median(moduleTimes);
const writing = median(writingTimes);
console.log(`${count} aliases from ${values.list} at ${values.at}, median of ${runs} runs:`);
console.log(`  keldo -n > /dev/null               ${native.toFixed(1)} ms`);
console.log(`  aliases()                          ${module.toFixed(1)} ms  ratio ${(module / native).toFixed(2)} (goal at most 3)`);
console.log(`  aliases(), written to /dev/null    ${writing.toFixed(1)} ms  ratio ${(writing / native).toFixed(2)}`);
