// The output file's lock between tabs (web/lock.js) alone, in Node: tabs of one browser, each
// with the protocol of its own, over a fake of the browser's Web Locks and a fake of the page's
// storage. The grants come when the test lets the browser's tasks run (settle), so that each case
// chooses what happens before a lock is granted.
import assert from "node:assert/strict";
import { test } from "node:test";

import { answerMs, outputFileLock, releaseMs } from "../../web/lock.js";

// navigator.locks as one browser gives it to the tabs of a page: exclusive locks by name, granted
// in the order asked; the callback is called in a later task, and the lock is held until the
// promise it gave settles. A request with a signal waits in the queue until its turn or its
// abort; one with ifAvailable is granted only when the lock is free; one with steal is granted at
// once, the lock taken from its holder, whose request then fails with an AbortError. The browser's
// tasks (`tasks`) run when the test lets them (settle).
function fakeLocks(tasks) {
  const held = new Map();
  const queues = new Map();

  function grant(name, entry) {
    held.set(name, entry);
    tasks.push(() => {
      const result = Promise.resolve(entry.callback({ name, mode: "exclusive" }));
      result.then(entry.resolve, entry.reject);
      result.finally(() => {
        if (held.get(name) !== entry) return;
        held.delete(name);
        grantNext(name);
      }).catch(() => {});
    });
  }

  function grantNext(name) {
    const queue = queues.get(name) ?? [];
    if (held.has(name) || queue.length === 0) return;
    grant(name, queue.shift());
  }

  return {
    request(name, options, callback) {
      return new Promise((resolve, reject) => {
        const entry = { callback, resolve, reject };
        if (options.steal) {
          const holder = held.get(name);
          if (holder) holder.reject(new DOMException("The lock was stolen.", "AbortError"));
          grant(name, entry);
          return;
        }
        if (options.ifAvailable) {
          if (held.has(name) || (queues.get(name) ?? []).length > 0) {
            tasks.push(() => resolve(Promise.resolve(callback(null))));
          } else {
            grant(name, entry);
          }
          return;
        }
        if (options.signal.aborted) {
          reject(new DOMException("The request was aborted.", "AbortError"));
          return;
        }
        if (!queues.has(name)) queues.set(name, []);
        queues.get(name).push(entry);
        options.signal.addEventListener("abort", () => {
          const queue = queues.get(name);
          if (!queue.includes(entry)) return;
          queue.splice(queue.indexOf(entry), 1);
          reject(new DOMException("The request was aborted.", "AbortError"));
        });
        grantNext(name);
      });
    },
  };
}

// A BroadcastChannel that every tab opens by one name: a message posted by one tab reaches every
// other tab's listeners in a later task; a tab whose channel is `frozen` (a frozen tab) takes in
// nothing.
function fakeChannels(tasks) {
  const channels = new Set();
  return () => {
    const listeners = [];
    const channel = {
      frozen: false,
      postMessage(data) {
        for (const other of channels) {
          if (other === channel) continue;
          tasks.push(() => {
            if (other.frozen) return;
            for (const listener of other.listeners) listener({ data: structuredClone(data) });
          });
        }
      },
      addEventListener(type, listener) {
        if (type === "message") listeners.push(listener);
      },
      listeners,
    };
    channels.add(channel);
    return channel;
  };
}

// The clock of the tabs' pauses, which moves only when the test moves it (advance).
function fakeClock() {
  let now = 0;
  const pauses = [];
  return {
    pause(ms) {
      return new Promise((done) => pauses.push({ at: now + ms, done }));
    },
    advance(ms) {
      now += ms;
      for (const pause of pauses.filter((p) => p.at <= now)) {
        pauses.splice(pauses.indexOf(pause), 1);
        pause.done();
      }
    },
  };
}

// The page's storage, shared by the tabs: files by name; `refuses` makes every write fail as a
// full storage fails it.
function fakeStore({ refuses = false } = {}) {
  const files = new Map();
  return {
    files,
    async read(name) {
      return files.get(name) ?? null;
    },
    async write(name, bytes) {
      if (refuses) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      files.set(name, bytes);
    },
  };
}

// A browser with its locks, storage, channel and clock, and its tabs: each a protocol, with the
// files it was told it waits for (and what the tab that holds one said of itself), the files it
// was asked to end its run on, and those it lost.
function fakeBrowser({ locked = true, store = fakeStore() } = {}) {
  const tasks = [];
  const locks = locked ? fakeLocks(tasks) : null;
  const openChannel = fakeChannels(tasks);
  const clock = fakeClock();
  return {
    locks,
    store,
    clock,
    // Runs the browser's tasks, and what each sets off, until none is left.
    async settle() {
      for (;;) {
        await new Promise((done) => setImmediate(done));
        if (tasks.length === 0) return;
        tasks.shift()();
      }
    },
    tab({ about = "" } = {}) {
      const waits = [];
      const abouts = [];
      const askedToEnd = [];
      const lost = [];
      const channel = openChannel();
      const output = outputFileLock({
        locks,
        store,
        channel,
        pause: clock.pause,
        waiting: (name, said) => (said === null ? waits.push(name) : abouts.push(said)),
        about: () => about,
        askedToEnd: (name) => askedToEnd.push(name),
        lost: (name) => lost.push(name),
      });
      return { output, waits, abouts, askedToEnd, lost, channel };
    },
  };
}

// Whether `promise` has settled once the browser's tasks have run.
async function settledAfter(browser, promise) {
  let settled = false;
  promise.then(() => { settled = true; }, () => { settled = true; });
  await browser.settle();
  return settled;
}

const bytes = (text) => new TextEncoder().encode(text);
const text = (stored) => (stored === null ? null : new TextDecoder().decode(stored));

test("two tabs on one file take turns: the second waits for it, and the first's release lets it in", { timeout: 10000 }, async () => {
  // A run that appends waits in its take, and reads the file as the other tab left it; one that
  // replaces it goes on and waits before its first key (holdFile).
  for (const appends of [true, false]) {
    const label = appends ? "appending" : "replacing";
    const browser = fakeBrowser();
    const first = browser.tab();
    const second = browser.tab();
    const firstTake = first.output.takeFile("SHARED.TXT", true);
    await browser.settle();
    assert.deepEqual(await firstTake, { goesOn: true, bytes: null }, label);
    assert.equal(await first.output.holdFile(), true, label);

    const secondTake = second.output.takeFile("SHARED.TXT", appends);
    const secondHold = appends ? secondTake : second.output.holdFile();
    assert.equal(await settledAfter(browser, secondHold), false, `${label}: the second run holds the file too soon`);
    assert.deepEqual(second.waits, ["SHARED.TXT"], label);
    if (!appends) assert.deepEqual(await secondTake, { goesOn: true, bytes: null }, label);

    assert.equal(await first.output.storeFile("SHARED.TXT", () => bytes("FIRST\r\n")), true, label);
    first.output.releaseFile();
    assert.equal(await settledAfter(browser, secondHold), true, `${label}: the release lets the second run in`);
    assert.equal(await second.output.holdFile(), true, label);
    if (appends) assert.equal(text((await secondTake).bytes), "FIRST\r\n", `${label}: read once the lock is held`);
    assert.equal(await second.output.storeFile("SHARED.TXT", () => bytes("SECOND\r\n")), true, label);
    assert.equal(text(browser.store.files.get("SHARED.TXT")), "SECOND\r\n", label);

    // The file is the second tab's until it lets it go.
    const third = browser.tab();
    const thirdTake = third.output.takeFile("SHARED.TXT", true);
    assert.equal(await settledAfter(browser, thirdTake), false, label);
    second.output.releaseFile();
    assert.equal(await settledAfter(browser, thirdTake), true, label);
  }
});

test("a lock that no run uses is let go at once: granted after its run ended, or asked early for another file", { timeout: 10000 }, async () => {
  const cases = [
    {
      name: "granted after the run that asked for it ended",
      // The run ends (Esc at its first page) before the browser grants the lock it asked for.
      act: async (tab) => {
        assert.deepEqual(await tab.output.takeFile("NAMES.TXT", false), { goesOn: true, bytes: null });
        tab.output.releaseFile();
      },
    },
    {
      name: "asked early for a file the first run does not take",
      act: async (tab, browser) => {
        tab.output.askEarly("NAMES.TXT");
        const take = tab.output.takeFile("OTHER.TXT", true);
        await browser.settle();
        assert.deepEqual(await take, { goesOn: true, bytes: null });
      },
    },
  ];
  for (const { name, act } of cases) {
    const browser = fakeBrowser();
    const tab = browser.tab();
    await act(tab, browser);
    await browser.settle();
    const other = browser.tab();
    const take = other.output.takeFile("NAMES.TXT", true);
    assert.equal(await settledAfter(browser, take), true, `${name}: another tab waits for NAMES.TXT`);
    assert.deepEqual(await take, { goesOn: true, bytes: null }, name);
    assert.deepEqual(other.waits, [], name);
  }
});

test("a run that the page ended while it took its file lets the file go, which the program does not release", { timeout: 10000 }, async () => {
  let finishRead = null;
  const cases = [
    { name: "ended before the lock was granted", store: fakeStore(), end: async () => {} },
    {
      name: "ended while the file was read",
      store: { ...fakeStore(), read: () => new Promise((done) => { finishRead = () => done(null); }) },
      end: async (browser) => {
        await browser.settle();
        assert.ok(finishRead, "the file is read once the lock is held");
      },
    },
  ];
  for (const { name, store, end } of cases) {
    finishRead = null;
    const browser = fakeBrowser({ store });
    const tab = browser.tab();
    const take = tab.output.takeFile("SHARED.TXT", true);
    await end(browser);
    tab.output.endRun();
    finishRead?.();
    await browser.settle();
    assert.equal((await take).goesOn, false, name);
    const other = browser.tab();
    assert.equal((await other.output.takeFile("SHARED.TXT", false)).goesOn, true, name);
    assert.equal(await settledAfter(browser, other.output.holdFile()), true, `${name}: another tab waits for the file`);
    assert.deepEqual(other.waits, [], name);
  }
});

test("the lock asked early is the first run's when it takes that file", { timeout: 10000 }, async () => {
  const browser = fakeBrowser();
  const tab = browser.tab();
  tab.output.askEarly("NAMES.TXT");
  await browser.settle();
  // Granted already: the take holds the file without asking again.
  const take = tab.output.takeFile("NAMES.TXT", true);
  assert.equal(await settledAfter(browser, take), true);
  assert.equal(await tab.output.holdFile(), true);
  const other = browser.tab();
  const otherTake = other.output.takeFile("NAMES.TXT", true);
  assert.equal(await settledAfter(browser, otherTake), false);
  assert.deepEqual(other.waits, ["NAMES.TXT"]);
});

test("a store that fails reports false; a run that could not hold its file stores nothing", { timeout: 10000 }, async () => {
  const full = fakeBrowser({ store: fakeStore({ refuses: true }) });
  const tab = full.tab();
  const take = tab.output.takeFile("FULL.TXT", false);
  await full.settle();
  assert.deepEqual(await take, { goesOn: true, bytes: null });
  assert.equal(await tab.output.storeFile("FULL.TXT", () => bytes("A\r\n")), false, "the storage refused it");
  const unreadable = () => {
    throw new Error("no such file");
  };
  assert.equal(await fakeBrowser().tab().output.storeFile("GONE.TXT", unreadable), false, "the file could not be read");

  // The page ends the run that waits for another tab's file: its wait is given up.
  const browser = fakeBrowser();
  const holder = browser.tab();
  const waiter = browser.tab();
  const held = holder.output.takeFile("TURNS.TXT", true);
  await browser.settle();
  assert.equal((await held).goesOn, true);
  const waited = waiter.output.takeFile("TURNS.TXT", false);
  await browser.settle();
  assert.deepEqual(waiter.waits, ["TURNS.TXT"]);
  waiter.output.endRun();
  assert.equal(await settledAfter(browser, waiter.output.holdFile()), true, "the wait is given up");
  assert.equal(await waiter.output.holdFile(), false);
  assert.equal((await waited).goesOn, true, "a run that replaces its file took it before it was ended");
  assert.equal(await waiter.output.storeFile("TURNS.TXT", () => bytes("LOST\r\n")), null);
  assert.equal(browser.store.files.has("TURNS.TXT"), false, "nothing stored without the lock");
});

test("where the browser gives the page no locks, a run holds its file at once", { timeout: 10000 }, async () => {
  const browser = fakeBrowser({ locked: false });
  const first = browser.tab();
  const second = browser.tab();
  assert.deepEqual(await first.output.takeFile("ALONE.TXT", true), { goesOn: true, bytes: null });
  assert.deepEqual(await second.output.takeFile("ALONE.TXT", true), { goesOn: true, bytes: null });
  assert.equal(await second.output.storeFile("ALONE.TXT", () => bytes("B\r\n")), true);
  assert.deepEqual(second.waits, []);
});

test("a take-over asks the tab that holds the file to end its run, and holds the file once that tab let it go", { timeout: 10000 }, async () => {
  const browser = fakeBrowser();
  const holder = browser.tab({ about: "its run began at 10:21:05" });
  const waiter = browser.tab();
  const held = holder.output.takeFile("SHARED.TXT", true);
  await browser.settle();
  assert.equal((await held).goesOn, true);
  assert.equal(await holder.output.storeFile("SHARED.TXT", () => bytes("FIRST\r\n")), true);

  const take = waiter.output.takeFile("SHARED.TXT", true);
  await browser.settle();
  assert.deepEqual(waiter.waits, ["SHARED.TXT"]);
  assert.deepEqual(waiter.abouts, ["its run began at 10:21:05"], "the tab that holds the file says which it is");
  assert.equal(waiter.output.waits(), true);
  const over = waiter.output.takeOver();
  await browser.settle();
  assert.deepEqual(holder.askedToEnd, ["SHARED.TXT"]);
  // The holder ends its run as Esc does: its last store, then its release.
  assert.equal(await holder.output.storeFile("SHARED.TXT", () => bytes("FIRST\r\nLAST\r\n")), true);
  assert.equal(await settledAfter(browser, take), false, "the file is the holder's until it lets it go");
  holder.output.releaseFile();
  assert.equal(await settledAfter(browser, take), true);
  assert.equal(await over, "given");
  assert.equal(text((await take).bytes), "FIRST\r\nLAST\r\n", "read once the lock is held");
  browser.clock.advance(answerMs + releaseMs);
  await browser.settle();
  assert.deepEqual(holder.lost, [], "a tab that answered and let go has nothing taken from it");
  assert.equal(waiter.output.waits(), false);
});

test("a tab that does not answer a take-over, or answers and keeps the file, has the lock taken from it", { timeout: 10000 }, async () => {
  const cases = [
    { name: "frozen: no answer", freeze: true, deadline: answerMs, asked: [] },
    { name: "answered, never let go", freeze: false, deadline: releaseMs, asked: ["SHARED.TXT"] },
  ];
  for (const { name, freeze, deadline, asked } of cases) {
    const browser = fakeBrowser();
    const holder = browser.tab();
    const waiter = browser.tab();
    const held = holder.output.takeFile("SHARED.TXT", true);
    await browser.settle();
    assert.equal((await held).goesOn, true, name);
    assert.equal(await holder.output.storeFile("SHARED.TXT", () => bytes("FIRST\r\n")), true, name);
    holder.channel.frozen = freeze;

    const take = waiter.output.takeFile("SHARED.TXT", true);
    await browser.settle();
    const over = waiter.output.takeOver();
    await browser.settle();
    // The answer comes in the first pause, if at all; the release is waited for in the second.
    if (!freeze) browser.clock.advance(0);
    browser.clock.advance(deadline - 1);
    assert.equal(await settledAfter(browser, take), false, `${name}: taken before its deadline`);
    browser.clock.advance(1);
    assert.equal(await settledAfter(browser, take), true, `${name}: taken at its deadline`);
    assert.equal(await over, "taken", name);
    assert.deepEqual(holder.askedToEnd, asked, name);
    assert.equal(text((await take).bytes), "FIRST\r\n", `${name}: the file read under the new lock`);
    assert.deepEqual(holder.lost, ["SHARED.TXT"], `${name}: the holder is told`);
    assert.equal(await holder.output.storeFile("SHARED.TXT", () => bytes("LATE\r\n")), null, name);
    assert.equal(text(browser.store.files.get("SHARED.TXT")), "FIRST\r\n", `${name}: the holder stores nothing more`);

    // The file is the waiter's alone, until it lets it go.
    holder.output.releaseFile();
    const third = browser.tab();
    const thirdTake = third.output.takeFile("SHARED.TXT", true);
    assert.equal(await settledAfter(browser, thirdTake), false, name);
    waiter.output.releaseFile();
    assert.equal(await settledAfter(browser, thirdTake), true, `${name}: the waiter's release lets the third in`);
  }
});

test("a take-over by a run that waits for nothing does nothing; a lock asked early and not yet taken is let go when asked", { timeout: 10000 }, async () => {
  const browser = fakeBrowser();
  const alone = browser.tab();
  const take = alone.output.takeFile("ALONE.TXT", true);
  await browser.settle();
  assert.equal((await take).goesOn, true);
  assert.equal(await alone.output.takeOver(), false);

  const early = browser.tab();
  early.output.askEarly("NAMES.TXT");
  await browser.settle();
  const waiter = browser.tab();
  const waited = waiter.output.takeFile("NAMES.TXT", true);
  await browser.settle();
  const over = waiter.output.takeOver();
  assert.equal(await settledAfter(browser, waited), true);
  assert.equal(await over, "given");
  assert.deepEqual(early.askedToEnd, [], "no run of its own to end");
  assert.deepEqual(early.lost, []);
});

test("a new file is held for the next run only while no other tab holds it", { timeout: 10000 }, async () => {
  const browser = fakeBrowser();
  const other = browser.tab();
  const tab = browser.tab();
  const held = other.output.takeFile("NAMES.TXT", true);
  await browser.settle();
  assert.equal((await held).goesOn, true);
  const refused = tab.output.reserve("NAMES.TXT");
  assert.equal(await settledAfter(browser, refused), true);
  assert.equal(await refused, false, "another tab holds it");
  other.output.releaseFile();
  await browser.settle();

  // This tab's own run before it let the file go: the reserve waits for that, not for another tab.
  const before = tab.output.takeFile("NAMES.TXT", true);
  await browser.settle();
  assert.equal((await before).goesOn, true);
  tab.output.releaseFile();
  const reserved = tab.output.reserve("NAMES.TXT");
  assert.equal(await settledAfter(browser, reserved), true);
  assert.equal(await reserved, true);
  const third = browser.tab();
  const thirdTake = third.output.takeFile("NAMES.TXT", true);
  assert.equal(await settledAfter(browser, thirdTake), false, "held from the reserve on");
  const next = tab.output.takeFile("NAMES.TXT", false);
  assert.equal(await settledAfter(browser, tab.output.holdFile()), true);
  assert.equal(await tab.output.holdFile(), true);
  assert.equal((await next).goesOn, true);
  assert.deepEqual(tab.waits, []);
  tab.output.releaseFile();
  assert.equal(await settledAfter(browser, thirdTake), true);
});
