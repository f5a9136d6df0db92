// The module in a browser: headless Chromium loads a page that imports it, under a
// Content-Security-Policy that allows the page's own files alone, from a server of the test's
// own on 127.0.0.1; the aliases the page shows are those of keldo -n.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { asPrinted, linesOf, moduleDir, printedText, runNative, scratchFolder } from "./support.mjs";

const chromium = process.env.KELDO_CHROMIUM ?? "/usr/bin/chromium";
const browserDeadlineMs = 30_000;

const words = ["Zoë", "Björn*", "Ångström.", "Night", "Iron", "🦊"];
const call = { list: "", count: 40, at: "12:34:56" };

const page = `<!doctype html>
<meta http-equiv="Content-Security-Policy" content="default-src 'self'; script-src 'self' 'wasm-unsafe-eval'">
<title>keldo</title>
<script type="module" src="test.js"></script>`;

// What the page does: the aliases of the list and what a list of one word throws, or the error,
// as JSON in an element of its own.
const script = `import { aliases, aliasText } from "./keldo/keldo.js";
const out = document.createElement("pre");
out.id = "result";
const call = ${JSON.stringify({ ...call, list: linesOf(words).toString("utf8") })};
const thrown = (call) => {
  try {
    call();
  } catch (error) {
    return { name: error.name, code: error.code, message: error.message };
  }
};
try {
  out.textContent = JSON.stringify({
    aliases: aliases(call),
    text: aliasText(call),
    noAlias: thrown(() => aliases({ words: ["Solo"] })),
    noTime: thrown(() => aliases({ ...call, at: "25:00" })),
  });
} catch (error) {
  out.textContent = JSON.stringify({ error: error.message });
}
document.body.append(out);`;

const files = {
  "/": { type: "text/html; charset=utf-8", body: page },
  "/test.js": { type: "text/javascript", body: script },
  "/keldo/keldo.js": { type: "text/javascript", path: join(moduleDir, "keldo.js") },
  "/keldo/core.js": { type: "text/javascript", path: join(moduleDir, "core.js") },
  "/keldo/core.wasm": { type: "application/wasm", path: join(moduleDir, "core.wasm") },
};

let scratch;
let server;
const requests = [];

before(async () => {
  scratch = scratchFolder();
  server = createServer((request, response) => {
    requests.push(request.url);
    const file = files[request.url];
    if (file === undefined) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": file.type });
    response.end(file.body ?? readFileSync(file.path));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
});

after(async () => {
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  scratch.remove();
});

// Chromium's profile, and the home, configuration, cache and temporary folders where it writes
// the rest (crash reports, caches), all in the scratch folder, which goes with it.
function browserFolders() {
  const folders = {
    HOME: join(scratch.path, "home"),
    XDG_CONFIG_HOME: join(scratch.path, "home", ".config"),
    XDG_CACHE_HOME: join(scratch.path, "home", ".cache"),
    TMPDIR: join(scratch.path, "tmp"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  return { profile: join(scratch.path, "profile"), environment: { ...process.env, ...folders } };
}

// The page's DOM once it has run, as headless Chromium dumps it. Chromium and every process it
// starts share a process group, which is killed when the dump is in or the deadline passes.
async function dumpedPage(url) {
  const { profile, environment } = browserFolders();
  const browser = spawn(
    chromium,
    ["--headless", "--no-sandbox", "--disable-gpu", `--user-data-dir=${profile}`,
      "--virtual-time-budget=10000", "--dump-dom", url],
    { detached: true, env: environment, stdio: ["ignore", "pipe", "ignore"] },
  );
  let dom = "";
  browser.stdout.on("data", (chunk) => {
    dom += chunk;
  });
  try {
    await new Promise((done, fail) => {
      const deadline = setTimeout(() => fail(new Error("Chromium did not finish in time")), browserDeadlineMs);
      browser.on("error", fail);
      browser.on("exit", () => {
        clearTimeout(deadline);
        done();
      });
    });
  } finally {
    try {
      process.kill(-browser.pid, "SIGKILL");
    } catch {
      // The group has gone already.
    }
  }
  return dom;
}

test("in Chromium, the aliases of keldo -n, from the page's own server alone", { skip: existsSync(chromium) ? false : `no Chromium at ${chromium} (apt-get install chromium)` }, async () => {
  const dom = await dumpedPage(`http://127.0.0.1:${server.address().port}/`);
  const shown = dom.match(/<pre id="result">(.*)<\/pre>/s);
  assert.ok(shown, `no result on the page:\n${dom}`);
  const result = JSON.parse(shown[1].replaceAll("&lt;", "<").replaceAll("&gt;", ">").replaceAll("&amp;", "&"));
  assert.equal(result.error, undefined);
  const native = runNative(scratch.path, linesOf(words), call);
  assert.equal(asPrinted(result.aliases), printedText(native.stdout, "utf-8"));
  assert.equal(result.text, printedText(native.stdout, "utf-8"));
  assert.deepEqual(result.noAlias, {
    name: "Error",
    code: "NO_ALIAS",
    message: "words: no alias can be formed: the list has fewer than two words that do not end in '@' (1 of 1)",
  });
  assert.deepEqual(result.noTime, { name: "RangeError", message: "invalid time '25:00' for at: use HH:MM, HH:MM:SS or HH:MM:SS.hh" });
  assert.deepEqual(requests.filter((path) => path !== "/favicon.ico").sort(), Object.keys(files).sort());
});
