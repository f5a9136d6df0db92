// The output file's lock between tabs, and the stores of the file under it: one run at a time, in
// whichever tab of the page, writes a file, as on the terminal. A run takes its file (takeFile),
// holds it before its first key (holdFile), stores it while it holds it (storeFile) and lets it
// go at its end (releaseFile). The lock is the browser's Web Lock named for the file. Nothing
// here touches the page: the locks (navigator.locks; null where the browser gives the page none,
// and nothing guards the file), the storage (store.js) and what the page shows while a run waits
// for another tab are handed in.

// The protocol for one tab: `locks` as navigator.locks, `store` with read(name) and
// write(name, bytes) as store.js's, `waiting(name)` told when the run waits for another tab.
export function outputFileLock({ locks, store, waiting }) {
  // The run that takes the file: whether it is over (it let its file go), the release of the lock
  // it holds, the wait for one that another tab holds, and its hold of the file (a promise of
  // whether it holds it; null for a run with no file to guard).
  const newRun = () => ({ over: false, release: null, wait: null, holding: null });
  let run = newRun();
  // The page ended the run under way.
  let ended = false;
  // When the last lock held is let go for good.
  let letGo = Promise.resolve();
  // The lock asked for before the first run: { name, granted }.
  let early = null;

  // Holds the lock of the file `name` for the run `asking` until it lets its file go; false when
  // the lock is held elsewhere and there is no `signal` to wait on, or when the wait was given up.
  // A lock granted after the run that asked for it let its file go is let go at once.
  function lock(asking, name, signal) {
    return new Promise((resolve) => {
      const request = locks.request(`keldo output ${name}`, signal ? { signal } : { ifAvailable: true }, (granted) => {
        if (!granted || asking.over) {
          resolve(false);
          return undefined;
        }
        letGo = request.catch(() => {});
        return new Promise((release) => {
          asking.release = release;
          resolve(true);
        });
      });
      request.catch(() => resolve(false));
    });
  }

  // The lock of the file `name` for this tab, the one asked for early if it is that one: at once
  // when no other tab holds it, else, having said so, once that tab lets it go. False when the run
  // was ended meanwhile.
  async function hold(name, asked) {
    if (!locks) return true;
    const asking = run;
    // The lock of the run before is the browser's to let go: this tab does not wait for itself.
    if (!asked) await letGo;
    const granted = asked && asked.name === name ? asked.granted : lock(asking, name, null);
    if (await granted) return !ended;
    if (asking.over) return false;
    waiting(name);
    asking.wait = new AbortController();
    const waited = await lock(asking, name, asking.wait.signal);
    asking.wait = null;
    return waited && !ended;
  }

  // The run's file as stored, `name` (null for a run with no file to guard). A run that `appends`
  // waits here while another tab holds the file and is given the file's bytes as that tab left
  // them (null for none); a run that replaces it goes on at once, and holdFile waits instead.
  // goesOn is false when the page ended the run meanwhile; the file is then let go here, as the
  // program releases only a file it took.
  async function takeFile(name, appends) {
    const taken = await take(name, appends);
    if (!taken.goesOn) releaseFile();
    return taken;
  }

  async function take(name, appends) {
    ended = false;
    const asked = early;
    early = null;
    if (asked && asked.name !== name && (await asked.granted)) releaseFile();
    run.holding = null;
    if (name === null) return { goesOn: !ended, bytes: null };
    const holding = hold(name, asked);
    run.holding = holding;
    if (!appends) return { goesOn: !ended, bytes: null };
    if (!(await holding)) return { goesOn: false, bytes: null };
    // Read once the lock is held: what the other tab wrote is in it.
    const bytes = await store.read(name);
    return { goesOn: !ended, bytes };
  }

  // The run lets its file go: its lock, or its wait for one.
  function releaseFile() {
    run.over = true;
    if (run.wait) run.wait.abort();
    if (run.release) run.release();
    run = newRun();
  }

  return {
    // Asks at once for the lock of the file `name` that the first run is likely to take (a lock
    // takes a while to be granted); null for none.
    askEarly(name) {
      if (locks && name !== null) early = { name, granted: lock(run, name, null) };
    },
    takeFile,
    // Whether the run holds its file, waited for while another tab holds it; false when the page
    // ended the run meanwhile.
    async holdFile() {
      return run.holding ? run.holding : !ended;
    },
    // Stores the file `name`, never without the lock, as `read()` gives its bytes once the run
    // holds it: true once stored, false when they could not be read or the storage refused them;
    // null, storing nothing, when the run could not hold the file (such a run has taken no key).
    async storeFile(name, read) {
      if (run.holding && !(await run.holding)) return null;
      try {
        await store.write(name, read());
      } catch {
        return false;
      }
      return true;
    },
    releaseFile,
    // The page ends the run under way: a wait for the file is given up, and the run takes it no
    // further.
    endRun() {
      ended = true;
      if (run.wait) run.wait.abort();
    },
  };
}
