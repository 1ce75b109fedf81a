// The work in flight (layouts, checks, files opened) that Build and Save
// wait for, and what runs once typing pauses.
const inFlight = new Set();
// For scripts and tests: data-busy on the root element while work is in
// flight or waits for a pause in typing, so that they wait for no delay.
let waiting = 0;
const busy = () => document.documentElement.toggleAttribute('data-busy', inFlight.size + waiting > 0);
export function track(promise) {
  inFlight.add(promise);
  busy();
  promise.finally(() => { inFlight.delete(promise); busy(); }).catch(() => {});
  return promise;
}
export async function settled() {
  while (inFlight.size) await Promise.allSettled([...inFlight]);
}

// Runs `fn` once typing pauses; flush() runs a pending call at once.
export function debounce(fn, ms) {
  let timer = 0;
  const run = () => {
    timer = 0;
    --waiting;
    try { track(Promise.resolve(fn())); } finally { busy(); }
  };
  const call = () => {
    if (timer) clearTimeout(timer); else ++waiting;
    timer = setTimeout(run, ms);
    busy();
  };
  call.flush = () => {
    if (!timer) return;
    clearTimeout(timer);
    run();
  };
  return call;
}

export function same(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}
