// The module as people install it: npm packs a copy of the built package, a project of the test's
// own installs the tarball with no registry, and imports it from an .mjs file, which runs, and
// from a .ts file that TypeScript (tests/jsmodule/node_modules, from npm ci) checks against the
// package's declarations. All of it happens in a scratch folder, npm's home and cache there too.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { moduleDir, moduleUrl, scratchFolder } from "./support.mjs";

const { aliases, aliasText } = await import(moduleUrl);

const npmMissing = spawnSync("npm", ["--version"], { stdio: "ignore", timeout: 30_000 }).status !== 0 ? "no npm (Debian package npm)" : false;
const typescript = fileURLToPath(new URL("node_modules/typescript/bin/tsc", import.meta.url));
const typescriptMissing = "no TypeScript in tests/jsmodule/node_modules (npm ci --prefix tests/jsmodule)";
const version = JSON.parse(readFileSync(join(moduleDir, "package.json"), "utf8")).version;
// The longest npm or a script of the project may take.
const deadlineMs = 60_000;

let scratch;
let environment;

// Runs `command` in `folder` with the scratch folder's environment; fails with what it wrote
// unless it ends with exit code 0 (or `status`). Gives its standard output.
function run(folder, command, args, status = 0) {
  const ran = spawnSync(command, args, {
    cwd: folder,
    env: environment,
    timeout: deadlineMs,
    killSignal: "SIGKILL",
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
  if (ran.error) throw ran.error;
  assert.equal(ran.status, status, `${command} ${args.join(" ")}:\n${ran.stdout}${ran.stderr}`);
  return ran.stdout;
}

// The calls the project makes, from the file it is written in.
const calls = {
  words: { words: ["Zoë", "Björn*", "Ångström.", "Night"], count: 20, at: "12:34:56" },
  list: { list: "Amber\r\nCaptain*\r\nSilent.\r\nNight\r\nIron\r\n", count: 10, at: "09:30", delimiter: "-", unique: true },
};

const script = `import { aliases, aliasText } from "keldo";
const calls = ${JSON.stringify(calls)};
let code;
try {
  aliases({ words: ["Lord*", "Lady*"] });
} catch (error) {
  code = error.code;
}
console.log(JSON.stringify({ words: aliases(calls.words), text: aliasText(calls.list), code }));
`;

// A program that uses every option and what is thrown, as a TypeScript user writes it.
const typedScript = `import { aliases, aliasText, type AliasOptions, type KeldoError, type KeldoErrorCode } from "keldo";
const options: AliasOptions = { list: new Uint8Array([65, 13, 10, 66, 13, 10]), count: 3n, at: "12:00", lf: false,
  encoding: "utf-8", delimiter: "-", unique: false };
const given: string[] = aliases(options);
const text: string = aliasText({ words: ["a", "b"], count: "2" });
try {
  aliases({ list: new ArrayBuffer(0) });
} catch (error) {
  const code: KeldoErrorCode = (error as KeldoError).code;
  console.log(code);
}
console.log(given.length, text.length);
`;

// What the declarations must turn down, one line each.
const mistypedCalls = [
  `aliases({ list: "a\\r\\nb\\r\\n", count: true });`,
  `aliases({ words: "a b" });`,
  `aliases({ list: "a", at: 1230 });`,
  `aliases({ list: "a", lf: "yes" });`,
  `aliases({ list: "a", cout: 3 });`,
  `const n: number = aliases({ list: "a" });`,
  `const n: number = aliasText({ list: "a" });`,
];

// A program that uses the naming options, the key and the format, and the calls of theirs that the
// declarations must turn down, one line each.
const namingScript = `import { aliases, aliasText, type AliasOptions, type AliasTextOptions } from "keldo";
const options: AliasOptions = { list: "a\\r\\nb\\r\\n", key: "project-x", block: ["wolf", "*amb*"], case: "lower",
  ascii: true, maxLength: 20n };
const text: AliasTextOptions = { ...options, format: "csv", block: "wolf", maxLength: "20", case: "UPPER" };
console.log(aliases(options).length, aliasText(text).length, aliasText({ words: ["a", "b"], format: "json" }).length);
`;
const mistypedNamingCalls = [
  `aliases({ list: "a", format: "csv" });`,
  `aliases({ list: "a", block: 1 });`,
  `aliases({ list: "a", block: [1] });`,
  `aliases({ list: "a", ascii: "yes" });`,
  `aliases({ list: "a", maxLength: true });`,
  `aliases({ list: "a", key: 5 });`,
  `aliasText({ list: "a", format: 1 });`,
];

describe("the package, packed and installed", { skip: !process.env.KELDO_REQUIRE_JS_MODULE && npmMissing }, () => {
  let project;
  before(() => {
    scratch = scratchFolder();
    const home = join(scratch.path, "home");
    mkdirSync(home);
    environment = {
      PATH: process.env.PATH,
      HOME: home,
      TMPDIR: scratch.path,
      npm_config_cache: join(scratch.path, "npm-cache"),
      npm_config_userconfig: join(home, ".npmrc"),
      npm_config_update_notifier: "false",
      npm_config_audit: "false",
      npm_config_fund: "false",
    };
    // npm packs a copy, so that nothing is written beside the build's package.
    const copy = join(scratch.path, "package");
    cpSync(moduleDir, copy, { recursive: true });
    const [packed] = JSON.parse(run(copy, "npm", ["pack", "--json", "--pack-destination", scratch.path]));
    assert.equal(packed.filename, `keldo-${version}.tgz`);
    assert.deepEqual(packed.files.map((file) => file.path).sort(), ["LICENSE", "core.js", "core.wasm", "keldo.d.ts", "keldo.js", "package.json"]);
    project = join(scratch.path, "project");
    mkdirSync(project);
    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "a-project", private: true, type: "module" }));
    run(project, "npm", ["install", `../${packed.filename}`, "--offline"]);
  });
  after(() => scratch.remove());

  test("an ES module imports it by its name, and gets the module's aliases", () => {
    writeFileSync(join(project, "use.mjs"), script);
    const result = JSON.parse(run(project, process.execPath, ["use.mjs"]));
    assert.deepEqual(result, { words: aliases(calls.words), text: aliasText(calls.list), code: "NO_ALIAS" });
    const installed = JSON.parse(readFileSync(join(project, "node_modules/keldo/package.json"), "utf8"));
    assert.equal(installed.license, "MIT");
    assert.equal(installed.private, undefined);
  });

  test("TypeScript takes a program that uses it and refuses calls of the wrong types", { skip: !existsSync(typescript) && !process.env.KELDO_REQUIRE_JS_MODULE ? typescriptMissing : false }, () => {
    assert.ok(existsSync(typescript), typescriptMissing);
    const tsconfig = { compilerOptions: { module: "nodenext", moduleResolution: "nodenext", target: "es2022", strict: true, noEmit: true, types: [] } };
    writeFileSync(join(project, "tsconfig.json"), JSON.stringify({ ...tsconfig, files: ["use.ts"] }));
    writeFileSync(join(project, "use.ts"), typedScript);
    run(project, process.execPath, [typescript, "--noEmit", "-p", "."]);
    // Each call in a block of its own, on its own line: an error on each line, and none other.
    const lines = ["import { aliases, aliasText } from \"keldo\";", ...mistypedCalls.map((call) => `{ ${call} }`)];
    writeFileSync(join(project, "mistyped.ts"), `${lines.join("\n")}\n`);
    writeFileSync(join(project, "tsconfig.json"), JSON.stringify({ ...tsconfig, files: ["mistyped.ts"] }));
    const output = run(project, process.execPath, [typescript, "--noEmit", "-p", "."], 2);
    const linesWithErrors = new Set([...output.matchAll(/^mistyped\.ts\((\d+),\d+\): error TS/gm)].map((found) => Number(found[1])));
    assert.deepEqual([...linesWithErrors].sort((a, b) => a - b), mistypedCalls.map((_, i) => i + 2), output);
  });

  test("TypeScript takes the naming options, the key and aliasText()'s format, and refuses them of the wrong types", { skip: !existsSync(typescript) && !process.env.KELDO_REQUIRE_JS_MODULE ? typescriptMissing : false }, () => {
    assert.ok(existsSync(typescript), typescriptMissing);
    const tsconfig = { compilerOptions: { module: "nodenext", moduleResolution: "nodenext", target: "es2022", strict: true, noEmit: true, types: [] } };
    writeFileSync(join(project, "tsconfig.json"), JSON.stringify({ ...tsconfig, files: ["naming.ts"] }));
    writeFileSync(join(project, "naming.ts"), namingScript);
    run(project, process.execPath, [typescript, "--noEmit", "-p", "."]);
    const lines = ["import { aliases, aliasText } from \"keldo\";", ...mistypedNamingCalls.map((call) => `{ ${call} }`)];
    writeFileSync(join(project, "mistyped-naming.ts"), `${lines.join("\n")}\n`);
    writeFileSync(join(project, "tsconfig.json"), JSON.stringify({ ...tsconfig, files: ["mistyped-naming.ts"] }));
    const output = run(project, process.execPath, [typescript, "--noEmit", "-p", "."], 2);
    const linesWithErrors = new Set([...output.matchAll(/^mistyped-naming\.ts\((\d+),\d+\): error TS/gm)].map((found) => Number(found[1])));
    assert.deepEqual([...linesWithErrors].sort((a, b) => a - b), mistypedNamingCalls.map((_, i) => i + 2), output);
  });
});
