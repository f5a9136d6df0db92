// The files in the page's storage (IndexedDB: the database "keldo", its store "files", a record
// { name, bytes, stored } a file), by their names in the program's working folder; a map for the
// tab alone where the browser offers no storage. The word list the user chose is kept apart, in a
// database of its own ("keldo-list", its store "lists", the record "chosen"), so that a page that
// is reloaded reads the list it read before; the block lists chosen are kept there too (the
// record "blocks").

// The program's working folder.
export const folder = "/files";

// The database `name` with its one store `store`; null where the browser offers none.
function openDatabase(name, store) {
  return new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(name, 1);
    } catch {
      resolve(null);
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(store, { keyPath: "name" });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => resolve(null);
  });
}

let database = null;
const memoryStore = new Map();
const opened = openDatabase("keldo", "files").then((result) => {
  database = result;
});

function transaction(mode, work, on = database, store = "files") {
  return new Promise((resolve, reject) => {
    const done = on.transaction(store, mode);
    const result = work(done.objectStore(store));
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

// Whether a file `name` is stored, without reading it.
export async function has(name) {
  await opened;
  if (!database) return memoryStore.has(name);
  return (await transaction("readonly", (files) => files.count(name))) > 0;
}

// Empties the folder `path` of the program's file system.
export function emptyFolder(FS, path) {
  for (const name of FS.readdir(path)) {
    if (name !== "." && name !== "..") FS.unlink(`${path}/${name}`);
  }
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

// ---- The word list chosen --------------------------------------------------------------------

const lists = openDatabase("keldo-list", "lists");

// The record `key` of "keldo-list", or null for none or where the storage gives none.
async function keptRecord(key) {
  const on = await lists;
  if (!on) return null;
  try {
    return (await transaction("readonly", (store) => store.get(key), on, "lists")) ?? null;
  } catch {
    return null;
  }
}

// Keeps `record` as the record `key` of "keldo-list"; null removes it. What the storage refuses
// is the tab's alone.
async function keepRecord(key, record) {
  const on = await lists;
  if (!on) return;
  try {
    await transaction("readwrite", (store) => (record ? store.put({ ...record, name: key }) : store.delete(key)), on, "lists");
  } catch {
    // Kept for the tab alone.
  }
}

// The word list kept, { name, bytes }, or null for none (the sample list).
export async function keptList() {
  const record = await keptRecord("chosen");
  return record ? { name: record.fileName, bytes: record.bytes } : null;
}

// Keeps `list`, { name, bytes }, as the word list chosen; null forgets it.
export function keepList(list) {
  return keepRecord("chosen", list && { fileName: list.name, bytes: list.bytes, chosen: Date.now() });
}

// The block lists kept, [{ name, bytes }] in the order chosen; empty for none.
export async function keptBlockLists() {
  const record = await keptRecord("blocks");
  return record ? record.lists : [];
}

// Keeps `blocks`, [{ name, bytes }], as the block lists chosen; an empty array forgets them.
export function keepBlockLists(blocks) {
  return keepRecord("blocks", blocks.length > 0 && { lists: blocks, chosen: Date.now() });
}
