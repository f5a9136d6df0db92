// The output file's lock between tabs, and the stores of the file under it: one run at a time, in
// whichever tab of the page, writes a file, as on the terminal. A run takes its file (takeFile),
// holds it before its first key (holdFile), stores it while it holds it (storeFile) and lets it
// go at its end (releaseFile). The lock is the browser's Web Lock named for the file. A run that
// waits for a file may take it over (takeOver): the tab that holds it is asked, over a
// BroadcastChannel, to end its run, and the lock is taken from a tab that does not answer (a
// frozen tab, or one in the background). Nothing here touches the page: the locks
// (navigator.locks; null where the browser gives the page none, and nothing guards the file), the
// channel (null for none), the storage (store.js), the clock's pauses and what the page does when
// a run waits, is asked to end or loses its file are handed in.

// How long the tab that holds a file has to answer a take-over, and then to let the file go after
// its last store, before its lock is taken from it.
export const answerMs = 2000;
export const releaseMs = 5000;

const defaultPause = (ms) => new Promise((done) => setTimeout(done, ms));

// The protocol for one tab: `locks` as navigator.locks, `store` with read(name) and
// write(name, bytes) as store.js's, `channel` as a BroadcastChannel that every tab of the page
// opens by one name, `pause(ms)` a promise settled after `ms`. The page is told:
// `waiting(name, about)` when the run waits for another tab (`about` null, and then what that tab
// says of itself once it answers: `about()` gives this tab's own words); `askedToEnd(name)` when
// another tab takes over the file this tab's run holds (the page ends the run as Esc does, and
// the run lets the file go after its last store); `lost(name)` when another tab took the file
// from this tab's run, which stores nothing more.
export function outputFileLock({ locks, store, channel = null, pause = defaultPause, waiting, about = () => "",
  askedToEnd = () => {}, lost = () => {} }) {
  // The run that takes the file: whether it is over (it let its file go), the name and the release
  // of the lock it holds, whether another tab took that lock from it, its wait for a lock that
  // another tab holds (the file, the wait's abort and its end), and its hold of the file (a promise
  // of whether it holds it; null for a run with no file to guard).
  const newRun = () => ({ over: false, name: null, release: null, stolen: false, waitingFor: null, wait: null,
    waited: null, endWait: null, holding: null });
  let run = newRun();
  // The page ended the run under way.
  let ended = false;
  // When the last lock held is let go for good.
  let letGo = Promise.resolve();
  // The lock asked for before the run that is to take it: { name, granted }.
  let early = null;
  // This tab on the channel, and what else listens to it here (a take-over waiting for its answer).
  const tab = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
  const listeners = new Set();

  // Holds the lock of the file `name` for the run `asking` until it lets its file go; false when the
  // lock is held elsewhere and `how` does not wait ({ ifAvailable: true }), or when the wait was
  // given up. A lock granted after the run that asked for it let its file go is let go at once; a
  // lock that another tab takes from this one (steal) is the run's no more.
  function lock(asking, name, how) {
    return new Promise((resolve) => {
      let ours = null;
      const request = locks.request(`keldo output ${name}`, how, (lock) => {
        if (!lock || asking.over) {
          resolve(false);
          return undefined;
        }
        letGo = request.catch(() => {});
        return new Promise((release) => {
          ours = release;
          asking.name = name;
          asking.release = release;
          resolve(true);
        });
      });
      request.catch(() => {
        resolve(false);
        // Taken from the run, unless it holds the file by a later lock of its own.
        if (ours && asking.release === ours && !asking.over && !asking.stolen) {
          asking.stolen = true;
          lost(name);
        }
      });
    });
  }

  // The lock of the file `name` for this tab, the one asked for early if it is that one: at once
  // when no other tab holds it, else, having said so, once that tab lets it go or this tab takes
  // it over. False when the run was ended meanwhile.
  async function hold(name, asked) {
    if (!locks) return true;
    const asking = run;
    // The lock of the run before is the browser's to let go: this tab does not wait for itself.
    if (!asked) await letGo;
    const granted = asked && asked.name === name ? asked.granted : lock(asking, name, { ifAvailable: true });
    if (await granted) return !ended;
    if (asking.over) return false;
    asking.waitingFor = name;
    asking.wait = new AbortController();
    asking.waited = new Promise((done) => { asking.endWait = done; });
    waiting(name, null);
    channel?.postMessage({ ask: "who", name, from: tab });
    lock(asking, name, { signal: asking.wait.signal }).then((held) => asking.endWait?.(held));
    const waited = await asking.waited;
    asking.waitingFor = null;
    asking.wait = null;
    asking.endWait = null;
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
    // Read once the lock is held: what the other tab wrote is in it, whether it let the file go or
    // had it taken.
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

  // Whether this tab holds the lock of `name` for a run, or for the run it is to be taken by.
  function holds(name) {
    return run.name === name && run.release !== null && !run.over && !run.stolen;
  }

  // The next message on the channel that `wanted` takes, or null once `stop` is called.
  function nextMessage(wanted) {
    let stop;
    const message = new Promise((done) => {
      const listener = (data) => {
        if (wanted(data)) done(data);
      };
      listeners.add(listener);
      stop = () => {
        listeners.delete(listener);
        done(null);
      };
    });
    return { message, stop };
  }

  // Asks the tab that holds the file the run waits for to end its run, and waits until it has let
  // the file go; takes the lock from a tab that does not answer within answerMs, or that answered
  // and still holds the file releaseMs later. Gives "given" once the file was let go, "taken"
  // once taken, and false when the run waits for no file (it holds it already, or was ended).
  async function takeOver() {
    const asking = run;
    const name = asking.waitingFor;
    if (!name) return false;
    const answer = nextMessage((data) => data.answer === "ending" && data.name === name && data.to === tab);
    channel?.postMessage({ ask: "end", name, from: tab });
    const answered = channel ? await Promise.race([answer.message, pause(answerMs).then(() => null)]) : null;
    answer.stop();
    if (asking.waitingFor !== name) return asking.over || ended ? false : "given";
    if (answered) {
      await Promise.race([asking.waited, pause(releaseMs)]);
      if (asking.waitingFor !== name) return asking.over || ended ? false : "given";
    }
    const queued = asking.wait;
    const taken = await lock(asking, name, { steal: true });
    if (asking.waitingFor !== name) return false;
    asking.endWait(taken);
    // The request in the queue is no longer wanted: the run holds the file by the one taken.
    queued.abort();
    return taken ? "taken" : false;
  }

  channel?.addEventListener("message", ({ data }) => {
    if (!data || (data.to && data.to !== tab)) return;
    if ((data.ask === "who" || data.ask === "end") && holds(data.name)) {
      channel.postMessage({ answer: data.ask === "end" ? "ending" : "holder", name: data.name, to: data.from, about: about() });
      if (data.ask !== "end") return;
      // A lock asked for early, which no run holds yet, is let go at once; the run that was to take
      // it waits in its turn.
      if (early && early.name === data.name) {
        early = null;
        releaseFile();
      } else {
        askedToEnd(data.name);
      }
    } else if (data.answer === "holder" && run.waitingFor === data.name) {
      waiting(data.name, data.about);
    }
    for (const listener of listeners) listener(data);
  });

  return {
    // Asks at once for the lock of the file `name` that the first run is likely to take (a lock
    // takes a while to be granted); null for none.
    askEarly(name) {
      if (locks && name !== null) early = { name, granted: lock(run, name, { ifAvailable: true }) };
    },
    // Holds the file `name` now for the next run, which takes it, when no other tab holds it (the
    // page's New file, which must replace no other tab's records): false, holding nothing, when
    // another tab holds it.
    async reserve(name) {
      if (!locks) return true;
      await letGo;
      const asked = { name, granted: lock(run, name, { ifAvailable: true }) };
      early = asked;
      if (await asked.granted) return true;
      if (early === asked) early = null;
      return false;
    },
    takeFile,
    // Whether the run holds its file, waited for while another tab holds it; false when the page
    // ended the run meanwhile.
    async holdFile() {
      return run.holding ? run.holding : !ended;
    },
    // Stores the file `name`, never without the lock, as `read()` gives its bytes once the run
    // holds it: true once stored, false when they could not be read or the storage refused them;
    // null, storing nothing, when the run could not hold the file (such a run has taken no key) or
    // another tab took it from this one.
    async storeFile(name, read) {
      if (run.holding && !(await run.holding)) return null;
      if (run.stolen) return null;
      try {
        await store.write(name, read());
      } catch {
        return false;
      }
      return true;
    },
    releaseFile,
    takeOver,
    // Whether the run waits for a file that another tab holds.
    waits: () => run.waitingFor !== null,
    // The page ends the run under way: a wait for the file is given up, and the run takes it no
    // further.
    endRun() {
      ended = true;
      if (run.wait) run.wait.abort();
    },
  };
}
