// The work in flight (layouts, checks, files opened) that Build and Save
// wait for, and what runs once typing pauses.
const inFlight = new Set();
export function track(promise) {
  inFlight.add(promise);
  promise.finally(() => inFlight.delete(promise)).catch(() => {});
  return promise;
}
export async function settled() {
  while (inFlight.size) await Promise.allSettled([...inFlight]);
}

// Runs `fn` once typing pauses; flush() runs a pending call at once.
export function debounce(fn, ms) {
  let timer = 0;
  const run = () => { timer = 0; track(Promise.resolve(fn())); };
  const call = () => { clearTimeout(timer); timer = setTimeout(run, ms); };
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
