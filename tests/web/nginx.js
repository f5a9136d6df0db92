// nginx serving a page folder with the shipped server block (web/nginx/keldo.conf), started by the
// test itself: in the foreground, on 127.0.0.1, with its configuration, pid file, error log and
// temporary files in a folder of the test's scratch folder, and as an unprivileged user (nobody,
// when the tests run as root). `close()` stops it and waits for it to be gone.
import { spawn } from "node:child_process";
import { chmodSync, chownSync, cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const sourceDir = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const nginxPath = process.env.KELDO_NGINX ?? "/usr/sbin/nginx";
export const serverBlock = join(sourceDir, "web/nginx/keldo.conf");

// Why nginx cannot serve the page here, or null.
export function missingNginx() {
  return existsSync(nginxPath) ? null : `no nginx at ${nginxPath} (apt-get install nginx)`;
}

// The shipped server block with its address and folder set; every other line as shipped.
export function serverBlockFor(port, root) {
  let text = readFileSync(serverBlock, "utf8");
  for (const [line, value] of [[/^ {4}listen .*;$/gm, `    listen 127.0.0.1:${port};`], [/^ {4}root .*;$/gm, `    root ${root};`]]) {
    if (text.match(line)?.length !== 1) throw new Error(`${serverBlock}: not one line ${line}`);
    text = text.replace(line, value);
  }
  return text;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.on("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    socket.on("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

const unprivileged = process.getuid?.() === 0 ? { uid: 65534, gid: 65534 } : {};

// Serves `root` from `dir`, nginx's own folder, made here.
export async function startNginx(dir, root) {
  mkdirSync(join(dir, "temp"), { recursive: true });
  if (unprivileged.uid !== undefined) {
    // nobody reaches its folder through the test's scratch folder, and writes only in its own. A
    // folder from outside the scratch folder is served from a copy in it: the build's may lie
    // where nobody cannot go (a clone in a folder of mode 700).
    const scratch = resolve(dir, "..");
    chmodSync(scratch, 0o711);
    for (const folder of [dir, join(dir, "temp")]) chownSync(folder, unprivileged.uid, unprivileged.gid);
    if (!resolve(root).startsWith(`${scratch}/`)) {
      cpSync(root, join(dir, "root"), { recursive: true });
      root = join(dir, "root");
    }
  }
  let lastFailure = "";
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = await freePort();
    writeFileSync(join(dir, "keldo.conf"), serverBlockFor(port, root));
    const temp = (name) => `${name}_temp_path ${join(dir, "temp", name)};`;
    writeFileSync(join(dir, "nginx.conf"), [
      "daemon off;",
      "master_process on;",
      "worker_processes 1;",
      `pid ${join(dir, "nginx.pid")};`,
      `error_log ${join(dir, "error.log")} warn;`,
      "events { worker_connections 64; }",
      "http {",
      "    access_log off;",
      `    ${temp("client_body")} ${temp("proxy")} ${temp("fastcgi")} ${temp("uwsgi")} ${temp("scgi")}`,
      `    include ${join(dir, "keldo.conf")};`,
      "}",
      "",
    ].join("\n"));
    const child = spawn(nginxPath, ["-p", `${dir}/`, "-c", join(dir, "nginx.conf"), "-e", join(dir, "error.log")],
      { stdio: ["ignore", "ignore", "pipe"], detached: true, ...unprivileged });
    let errors = "";
    child.stderr.on("data", (chunk) => { errors += chunk; });
    const exited = new Promise((resolve) => child.on("exit", resolve));
    let gone = false;
    exited.then(() => { gone = true; });
    const deadline = Date.now() + 10000;
    while (!gone && Date.now() < deadline && !(await accepts(port))) {
      await new Promise((done) => setTimeout(done, 20));
    }
    const stop = async () => {
      if (gone) return;
      child.kill("SIGTERM");
      const stopped = await Promise.race([exited.then(() => true), new Promise((done) => setTimeout(done, 5000, false))]);
      // The workers go with their master's process group.
      if (!stopped) process.kill(-child.pid, "SIGKILL");
      await exited;
    };
    if (!gone && (await accepts(port))) {
      return { url: `http://127.0.0.1:${port}/`, close: stop };
    }
    await stop();
    const log = existsSync(join(dir, "error.log")) ? readFileSync(join(dir, "error.log"), "utf8") : "";
    lastFailure = `${errors}${log}`;
    if (!/Address already in use/.test(lastFailure)) break;
  }
  throw new Error(`nginx did not start: ${lastFailure}`);
}
