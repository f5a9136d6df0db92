// The page offline and its updates: once the first screen is up, the service worker
// (service-worker.js) is registered, and keeps every file of the page for a visit without the
// network. A new version of the page, found when the browser or this page checks, is installed
// beside the one in use and takes over only once no run is under way in this tab, with a notice;
// the next run is then the new version's (the page is loaded again for it), unless the user gave
// a list of their own, which a reload would lose: then the notice asks for the reload.

const screen = document.getElementById("screen");
const notice = document.getElementById("update-notice");
const workers = navigator.serviceWorker;

// The states of the screen (page.js) in which no run is under way.
const runOver = () => ["ended", "refused"].includes(screen.dataset.state);
const firstScreenUp = () => !["loading", "starting"].includes(screen.dataset.state);

function say(text) {
  notice.textContent = text;
  notice.hidden = false;
}

let listGiven = false;
document.getElementById("list-file").addEventListener("change", () => { listGiven = true; }, true);
document.addEventListener("drop", () => { listGiven = true; }, true);

// waiting: the new version, installed; updated: it has taken over.
let waiting = null;
let updated = false;

function takeOverWhenIdle() {
  if (waiting && !updated && runOver()) waiting.postMessage("take over");
}

function watchState() {
  new MutationObserver(() => {
    if (updated && screen.dataset.state === "starting" && !listGiven) location.reload();
    takeOverWhenIdle();
  }).observe(screen, { attributes: true, attributeFilter: ["data-state"] });
}

async function register() {
  // A page that no service worker controlled yet is taken over by the first version without a
  // word; a later one is an update.
  let controlled = workers.controller !== null;
  workers.addEventListener("controllerchange", () => {
    if (!controlled) {
      controlled = true;
      return;
    }
    updated = true;
    say(listGiven ? "KELDO has been updated: reload the page for the new version."
      : "KELDO has been updated: the next run is the new version's.");
  });
  const registration = await workers.register("service-worker.js", { updateViaCache: "none" });
  const installed = (worker) => {
    if (!controlled) return;
    waiting = worker;
    if (!runOver()) say("A new version of KELDO has arrived: it takes over when this run ends.");
    takeOverWhenIdle();
  };
  if (registration.waiting) installed(registration.waiting);
  registration.addEventListener("updatefound", () => {
    const worker = registration.installing;
    worker.addEventListener("statechange", () => {
      if (worker.state === "installed") installed(worker);
    });
  });
  // A tab left open looks for a new version when it is shown again, and every hour.
  const check = () => registration.update().catch(() => {});
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") check();
  });
  setInterval(check, 3600 * 1000);
}

// Where the browser offers no service worker (an address neither https:// nor this machine's),
// the page works as before, online only.
if (workers) {
  watchState();
  const start = () => register().catch((failure) => console.warn(`KELDO works online only here: ${failure}`));
  if (firstScreenUp()) {
    start();
  } else {
    const afterFirstScreen = new MutationObserver(() => {
      if (!firstScreenUp()) return;
      afterFirstScreen.disconnect();
      start();
    });
    afterFirstScreen.observe(screen, { attributes: true, attributeFilter: ["data-state"] });
  }
}
