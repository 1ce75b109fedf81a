// What the parts of the page share: the author's source as the programs
// read it, and the work in flight (layouts, checks) that Build waits for.
page.$ = (id) => document.getElementById(id);

// `origin` tells whose the source is: laid out from the phrases, or the
// author's own (opened or edited here), which the phrases never replace
// unasked.
page.work = { source: new Uint8Array(0), origin: 'phrases' };

const inFlight = new Set();
// For scripts and tests: data-busy on the root element while work is in
// flight or waits for a pause in typing, so that they wait for no delay.
let waiting = 0;
const busy = () => document.documentElement.toggleAttribute('data-busy', inFlight.size + waiting > 0);
page.track = (promise) => {
  inFlight.add(promise);
  busy();
  promise.finally(() => { inFlight.delete(promise); busy(); }).catch(() => {});
  return promise;
};
page.settled = async () => {
  while (inFlight.size) await Promise.allSettled([...inFlight]);
};

// Runs `fn` once typing pauses; flush() runs a pending call at once.
page.debounce = (fn, ms) => {
  let timer = 0;
  const run = () => {
    timer = 0;
    --waiting;
    try { page.track(Promise.resolve(fn())); } finally { busy(); }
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
};

page.same = (a, b) => {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
};
