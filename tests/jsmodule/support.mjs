// What the module's tests share: the module and the program under test, a scratch folder that
// is removed again, the program run on a list in it (with a deadline), and code page 437 read as
// its characters, written here from the code page's own table.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

export const sourceDir = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const moduleDir = resolve(process.env.KELDO_JS_MODULE ?? join(sourceDir, "build/jsmodule/package"));
export const nativeProgram = resolve(process.env.KELDO_PROGRAM ?? join(sourceDir, "build/default/keldo"));
export const moduleUrl = pathToFileURL(join(moduleDir, "keldo.js")).href;

// The longest any one run of the program may take.
const programDeadlineMs = 20_000;

// A folder of the test's own under the system's temporary folder; `remove()` takes it away.
export function scratchFolder() {
  const path = mkdtempSync(join(tmpdir(), "keldo-jsmodule-"));
  return { path, remove: () => rmSync(path, { recursive: true, force: true }) };
}

// The block files that runNative writes for the module's `block` option, in order: block.txt for
// one string, block0.txt, block1.txt... for an array.
export function blockFileNames(block) {
  if (block === undefined) return [];
  return typeof block === "string" ? ["block.txt"] : block.map((_, i) => `block${i}.txt`);
}

// keldo -n COUNT --list KELDO.DAT with the options of `options` (the module's own) on `list`
// (bytes), as KELDO.DAT in `folder`, each block text in its file there (blockFileNames): its exit
// code, standard output (bytes) and standard error (text). Its messages quote as in a UTF-8
// locale, where a JavaScript string's characters are.
export function runNative(folder, list, options) {
  writeFileSync(join(folder, "KELDO.DAT"), list);
  const args = ["-n", String(options.count ?? 16), "--list", "KELDO.DAT"];
  if (options.at !== undefined) args.push(`--at=${options.at}`);
  if (options.key !== undefined) args.push(`--key=${options.key}`);
  if (options.lf) args.push("--lf");
  if (options.encoding !== undefined) args.push(`--encoding=${options.encoding}`);
  if (options.delimiter !== undefined) args.push(`--delimiter=${options.delimiter}`);
  if (options.unique) args.push("--unique");
  const blocks = options.block === undefined ? [] : [options.block].flat();
  blockFileNames(options.block).forEach((name, i) => {
    writeFileSync(join(folder, name), blocks[i]);
    args.push("--block", name);
  });
  if (options.case !== undefined) args.push(`--case=${options.case}`);
  if (options.ascii) args.push("--ascii");
  if (options.maxLength !== undefined) args.push(`--max-length=${options.maxLength}`);
  if (options.format !== undefined) args.push(`--format=${options.format}`);
  const run = spawnSync(nativeProgram, args, {
    env: { ...process.env, LC_ALL: "C.UTF-8" },
    cwd: folder,
    timeout: programDeadlineMs,
    killSignal: "SIGKILL",
    maxBuffer: 1 << 28,
    stdio: ["ignore", "pipe", "pipe"],
  });
  if (run.error) throw run.error;
  if (run.signal) throw new Error(`keldo ${args.join(" ")} ended by ${run.signal}`);
  return { status: run.status, stdout: run.stdout, stderr: run.stderr.toString("utf8") };
}

// The characters of code page 437 at 80h-FFh; below 80h it is ASCII.
const cp437High =
  "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐" +
  "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

const cp437Characters = Array.from({ length: 256 }, (_, byte) => (byte < 0x80 ? String.fromCharCode(byte) : cp437High[byte - 0x80]));

export function decodeCp437(bytes) {
  return Array.from(bytes, (byte) => cp437Characters[byte]).join("");
}

// What keldo -n printed, read as `encoding` ("utf-8" or "cp437").
export function printedText(stdout, encoding) {
  return encoding === "cp437" ? decodeCp437(stdout) : new TextDecoder("utf-8", { ignoreBOM: true }).decode(stdout);
}

// The aliases as keldo -n prints them: each followed by a line end.
export function asPrinted(aliases) {
  return aliases.map((alias) => `${alias}\n`).join("");
}

// Fails unless `given` (aliases) are the lines of `printed`, naming the first line that differs
// rather than printing both texts whole.
export function assertPrinted(given, printed) {
  assertText(asPrinted(given), printed);
}

// Fails unless `text` is `printed`, naming the first line that differs.
export function assertText(text, printed) {
  if (text === printed) return;
  const lines = text.split("\n");
  const expected = printed.split("\n");
  const at = lines.findIndex((line, i) => line !== expected[i]);
  assert.fail(`line ${at + 1} of ${expected.length - 1}: ${JSON.stringify(lines[at])}, keldo -n printed ${JSON.stringify(expected[at])}`);
}

// A list file of `words` one a line in UTF-8, each line ended by `lineEnd`.
export function linesOf(words, lineEnd = "\r\n") {
  return Buffer.from(words.map((word) => word + lineEnd).join(""), "utf8");
}
