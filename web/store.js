// The files in the page's storage (IndexedDB: the database "keldo", its store "files", a record
// { name, bytes, stored } a file), by their names in the program's working folder; a map for the
// tab alone where the browser offers no storage.

// The program's working folder.
export const folder = "/files";

let database = null;
const memoryStore = new Map();
const opened = new Promise((resolve) => {
  let request;
  try {
    request = indexedDB.open("keldo", 1);
  } catch {
    resolve(null);
    return;
  }
  request.onupgradeneeded = () => request.result.createObjectStore("files", { keyPath: "name" });
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => resolve(null);
}).then((result) => {
  database = result;
});

function transaction(mode, work) {
  return new Promise((resolve, reject) => {
    const done = database.transaction("files", mode);
    const result = work(done.objectStore("files"));
    done.oncomplete = () => resolve(result.result);
    done.onerror = done.onabort = () => reject(done.error);
  });
}

// The file `name` as stored, or null.
export async function read(name) {
  await opened;
  if (!database) return memoryStore.get(name) || null;
  const record = await transaction("readonly", (files) => files.get(name));
  return record ? record.bytes : null;
}

// Stores `bytes` as the file `name`; rejects when the browser refuses them.
export async function write(name, bytes) {
  await opened;
  if (!database) {
    memoryStore.set(name, bytes);
    return;
  }
  await transaction("readwrite", (files) => files.put({ name, bytes, stored: Date.now() }));
}

// Whether the files outlive the tab; known once a file has been read or written.
export function kept() {
  return database !== null;
}

// The name in the working folder that `path` names, or null for a file outside it.
export function storageName(path) {
  const parts = (path.startsWith("/") ? [] : folder.split("/").filter(Boolean));
  for (const part of path.split("/")) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      parts.pop();
    } else {
      parts.push(part);
    }
  }
  const inside = folder.split("/").filter(Boolean);
  if (parts.length <= inside.length || inside.some((part, i) => parts[i] !== part)) return null;
  return parts.slice(inside.length).join("/");
}
