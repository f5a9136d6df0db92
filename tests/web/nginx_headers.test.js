// What nginx with the shipped server block (web/nginx/keldo.conf) sends for each file of the
// page's folder: the page's Content-Security-Policy as a header, with frame-ancestors; caching for
// good for the names that hold their content's hash and asking again for the others; each file's
// type, application/wasm for the program; and the build's gzip copy to a client that takes gzip,
// the file itself to one that does not.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { request } from "node:http";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { gunzipSync } from "node:zlib";

import { missingNginx, startNginx } from "./nginx.js";
import * as web from "./support.js";

const missing = missingNginx() ?? (existsSync(join(web.pageDir, "service-worker.js")) ? null : `no page in ${web.pageDir} (make web)`);
if (missing) {
  if (missingNginx() && process.env.KELDO_REQUIRE_NGINX === "1") {
    console.log(`FAILED: ${missing}, which KELDO_REQUIRE_NGINX=1 requires`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${missing}`);
  process.exit(77);
}

let scratch = null;
let nginx = null;
before(async () => {
  scratch = web.makeScratch("nginx");
  nginx = await startNginx(join(scratch, "nginx"), web.pageDir);
});
after(async () => {
  await nginx?.close();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// GET `path` with `headers`: the status, the headers and the body as sent.
function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    const asked = request(new URL(path, nginx.url), { headers, timeout: 10000 }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    asked.on("timeout", () => asked.destroy(new Error(`no answer for ${path} within 10 s`)));
    asked.on("error", reject);
    asked.end();
  });
}

function filesIn(dir, prefix = "") {
  return readdirSync(dir).flatMap((entry) => statSync(join(dir, entry)).isDirectory()
    ? filesIn(join(dir, entry), `${prefix}${entry}/`) : [`${prefix}${entry}`]);
}
const served = filesIn(web.pageDir).filter((file) => !file.endsWith(".gz"));

const directives = (policy) => policy.split(";").map((directive) => directive.trim()).filter(Boolean).sort();
const metaPolicy = readFileSync(join(web.pageDir, "index.html"), "utf8")
  .match(/<meta http-equiv="Content-Security-Policy" content="([^"]+)">/)[1];

const types = {
  html: "text/html; charset=utf-8",
  js: "text/javascript; charset=utf-8",
  css: "text/css; charset=utf-8",
  wasm: "application/wasm",
  webmanifest: "application/manifest+json; charset=utf-8",
  woff2: "font/woff2",
  svg: "image/svg+xml; charset=utf-8",
  png: "image/png",
};

test("every file carries the page's policy with frame-ancestors, its type and its caching", { timeout: 60000 }, async () => {
  assert.ok(served.some((file) => /^keldo\.[0-9a-f]{10}\.wasm$/.test(file)), `the program, named for its content: ${served}`);
  for (const file of served) {
    const { status, headers } = await get(file);
    assert.equal(status, 200, file);
    assert.deepEqual(directives(headers["content-security-policy"]), directives(`${metaPolicy}; frame-ancestors 'none'`), file);
    const hashed = /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(file);
    assert.equal(headers["cache-control"], hashed ? "public, max-age=31536000, immutable" : "no-cache", file);
    const type = types[file.split(".").pop()];
    if (type) assert.equal(headers["content-type"], type, file);
    assert.equal(headers["x-content-type-options"], "nosniff", file);
  }
  for (const file of ["index.html", "service-worker.js", "keldo.webmanifest"]) {
    assert.ok(served.includes(file), `${file} keeps its name`);
  }
});

test("a client that takes gzip gets the build's gzip copy; one that does not, the file itself", { timeout: 60000 }, async () => {
  for (const file of served) {
    const bytes = readFileSync(join(web.pageDir, file));
    const gzipped = await get(file, { "Accept-Encoding": "gzip, deflate" });
    const plain = await get(file);
    assert.deepEqual(plain.body, bytes, file);
    assert.equal(plain.headers["content-encoding"], undefined, file);
    if (existsSync(join(web.pageDir, `${file}.gz`))) {
      assert.equal(gzipped.headers["content-encoding"], "gzip", file);
      assert.deepEqual(gzipped.body, readFileSync(join(web.pageDir, `${file}.gz`)), file);
      assert.deepEqual(gunzipSync(gzipped.body), bytes, file);
      assert.equal(gzipped.headers.vary, "Accept-Encoding", file);
    } else {
      assert.match(file, /\.(png|woff2)$/, "only what does not compress has no gzip copy");
      assert.deepEqual(gzipped.body, bytes, file);
    }
  }
});

test("the page's address with any query is index.html, asked for again each time; a missing file is no file for good", { timeout: 60000 }, async () => {
  const index = readFileSync(join(web.pageDir, "index.html"));
  for (const path of ["", "?at=12:34:56&out=party.txt"]) {
    const { status, headers, body } = await get(path);
    assert.equal(status, 200, path);
    assert.deepEqual(body, index, path);
    assert.equal(headers["cache-control"], "no-cache", path);
    assert.match(headers["content-security-policy"], /frame-ancestors 'none'/, path);
  }
  for (const path of ["keldo.0123456789.wasm", "index.html.gz"]) {
    const { status, headers } = await get(path);
    assert.equal(status, 404, path);
    assert.equal(headers["cache-control"], undefined, path);
  }
});
