// Kept work and tabs: the author's work is kept in this browser as it
// changes, a tab's apart from every other tab's, and comes back when the
// page opens again. A reload shows that tab's own work (its identity is in
// sessionStorage, which a reload keeps); a new tab brings back the latest
// work of a closed tab, or a copy of an open one's. A live tab holds a Web
// Lock named after itself, so that no two tabs keep their work under one
// name, a duplicated tab included.
import { $ } from './dom.js';
import { debounce, same } from './tasks.js';
import { kFields, kFresh, current, empty, put, replace, on, flush as takeTyping } from './work.js';

const kWork = 'velmodb.2.work.';
const kSource = 'velmodb.2.source.';
const kLegacy = 'velmodb.work.1';
const kTab = 'velmodb.tab';
// `tab` is null until this tab's name is its own; `storedSource` is the
// source as last stored, which is written again only once it changes.
// `unkept`: why the browser keeps none of the latest work (null while it
// keeps it all).
const kept = { tab: null, unsaved: false, pending: false, storedSource: null, legacy: false, unkept: null };

// The browser's storage, refused where site data is blocked (then even
// reading `localStorage` throws) and full at times: every use goes through
// here, and a refusal is a reason, never a page that stops working.
const local = () => window.localStorage;
const quietly = (fn, otherwise = null) => {
  try {
    return fn();
  } catch (e) {
    return otherwise;
  }
};
const session = {
  get: (key) => quietly(() => sessionStorage.getItem(key)),
  set: (key, value) => quietly(() => sessionStorage.setItem(key, value)),
};
const refusal = (e) => (e && e.name === 'SecurityError' ? 'blocked' : 'full');
// Why the browser keeps nothing, if it does not: a value written and taken back.
function probe() {
  try {
    local().setItem('velmodb.probe', '');
    local().removeItem('velmodb.probe');
    return null;
  } catch (e) {
    return refusal(e);
  }
}

// Said where the author types, with Save beside it: no sentence of the page
// promises the work is kept while it is not.
const kUnkept = {
  blocked: 'This browser does not let the page keep your work (its site data is blocked): what you type is in ' +
    'this tab only, and closing it loses it. Save it to keep it.',
  full: 'This browser did not keep your latest changes (its storage is full): they are in this tab only, and ' +
    'closing it loses them. Save them to keep them.',
  source: 'This browser did not keep your source (its storage is full): it is in this tab only, and closing the ' +
    'tab loses it. Save it to keep it.',
  large: 'This source is too large for the browser to keep: it is in this tab only, and closing the tab loses it. ' +
    'Save it to keep it.',
};
function tell(unkept) {
  const was = kept.unkept;
  kept.unkept = unkept;
  kept.unsaved = unkept !== null;
  const said = unkept === null ? '' : kUnkept[unkept];
  if ($('unkept-said').textContent !== said) $('unkept-said').textContent = said;
  $('unkept-save').hidden = unkept === null;
  $('keeps-promise').hidden = unkept !== null;
  $('kept-note').hidden = unkept !== null;
  if (was !== null && unkept === null) $('work-note').textContent = 'Your work is kept in this browser again.';
}
$('unkept-save-phrases').addEventListener('click', () => $('save-phrases').click());
$('unkept-save-source').addEventListener('click', () => $('save-source').click());

const toLatin1 = (bytes) => {
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
};
const fromLatin1 = (text) => {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
};


// Beyond this, storing would take the page longer than a moment and the
// browser's storage is full anyway: the author is told at once.
const kKeptMax = 4 * 1024 * 1024;
// `leaving`: the page is hidden or left before this tab's name is settled;
// its work goes under a new name rather than nowhere.
function save(leaving = false) {
  if (kept.tab === null) {
    kept.pending = true;
    if (!leaving) return;
    kept.tab = newTab();
    session.set(kTab, kept.tab);
  }
  const now = current();
  $('start-afresh').hidden = empty(now);
  if (empty(now)) {
    tell(forget() ? null : 'blocked');
    return;
  }
  let sourceKept = true;
  let why = null;
  try {
    // The source has a name of its own, written only when it changed: a
    // keystroke in the description does not store megabytes again.
    if (!(kept.storedSource && (now.source === kept.storedSource || same(now.source, kept.storedSource)))) {
      if (now.source.length > kKeptMax) throw new RangeError('too large');
      local().setItem(kSource + kept.tab, toLatin1(now.source));
      kept.storedSource = now.source;
    }
  } catch (e) {
    // An older source beside newer phrases would come back as if it were theirs.
    quietly(() => local().removeItem(kSource + kept.tab));
    kept.storedSource = null;
    sourceKept = false;
    why = e instanceof RangeError ? 'large' : refusal(e) === 'blocked' ? 'blocked' : 'source';
  }
  try {
    local().setItem(kWork + kept.tab, JSON.stringify({
      phrases: now.phrases, origin: now.origin, description: now.description, filename: now.filename,
      source: sourceKept, asking: now.asking, saved: Date.now(),
    }));
    if (kept.legacy) local().removeItem(kLegacy);
    kept.legacy = false;
    // Refused when the page opened, this tab's name was not kept with it.
    if (kept.unkept === 'blocked') session.set(kTab, kept.tab);
  } catch (e) {
    tell(refusal(e));
    return;
  }
  tell(sourceKept ? null : why);
}
const saveSoon = debounce(save, 300);
// Kept as it changes: typed, replaced (but for kept work coming back, which
// is kept already), or answered.
on('edit', () => saveSoon());
on('keep', () => saveSoon());
on('show', (next, how) => {
  if (how.save !== false && !how.derived) saveSoon();
  $('start-afresh').hidden = empty({ ...current(), ...next });
});

// Leaving, or hidden (a phone may end a hidden tab unasked): what was just
// typed is kept at once, the source's last keystrokes included.
function flush() {
  takeTyping();
  saveSoon.flush();
  if (kept.pending && kept.tab === null) save(true);
}
window.addEventListener('pagehide', flush);
document.addEventListener('visibilitychange', () => { if (document.visibilityState === 'hidden') flush(); });
window.addEventListener('beforeunload', (e) => {
  flush();
  if (kept.unsaved) {
    e.preventDefault();
    e.returnValue = '';
  }
});

// Whether the browser let the kept work go.
function forget() {
  if (kept.tab === null) return true;
  kept.storedSource = null;
  return quietly(() => {
    local().removeItem(kWork + kept.tab);
    local().removeItem(kSource + kept.tab);
    return true;
  }, false);
}

$('start-afresh').addEventListener('click', () => {
  replace(kFresh, kFields);
  tell(forget() ? null : 'blocked');
  $('start-afresh').hidden = true;
  // The focus stays on a control as the button goes.
  $('bring-back').focus();
  $('work-note').textContent = 'Started afresh. Until you leave the page, Bring back what was replaced brings your ' +
    'work back.';
});

// A tab's kept work; `withSource` false leaves its source unread, which
// may be megabytes, while the page only chooses which work to show.
function read(tab, withSource = true) {
  try {
    const stored = JSON.parse(local().getItem(kWork + tab) || 'null');
    if (!stored || typeof stored !== 'object') return null;
    const source = stored.source !== true ? null : withSource ? local().getItem(kSource + tab) : '';
    return {
      phrases: typeof stored.phrases === 'string' ? stored.phrases : '',
      source: fromLatin1(source || ''), sourceLost: source === null, origin: stored.origin,
      description: stored.description ?? 'My puzzles', filename: stored.filename ?? 'puzzles',
      asking: stored.asking === true, saved: Number(stored.saved) || 0,
    };
  } catch (e) {
    return null;
  }
}

// The work kept by the page before tabs kept theirs apart.
function readLegacy() {
  try {
    const stored = JSON.parse(local().getItem(kLegacy) || 'null');
    if (!stored || typeof stored !== 'object') return null;
    return {
      phrases: stored.phrases || '', source: fromLatin1(stored.source || ''), origin: stored.origin,
      description: stored.description ?? 'My puzzles', filename: stored.filename ?? 'puzzles', saved: 0,
    };
  } catch (e) {
    return null;
  }
}

const newTab = () => `${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`;
const lockName = (tab) => `velmodb.tab.${tab}`;

// Holds this tab's lock for as long as the page lives; false where another
// tab holds it. A reload's old page lets go of it a moment late at most.
async function claim(tab) {
  if (!navigator.locks) return true;
  for (let attempt = 0; attempt < 3; ++attempt) {
    const got = await new Promise((resolve) => {
      navigator.locks.request(lockName(tab), { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? new Promise(() => {}) : undefined;
      });
    });
    if (got) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

async function liveTabs() {
  if (!navigator.locks) return null;
  const { held } = await navigator.locks.query();
  return new Set(held.map((l) => l.name));
}

// The page opens: this tab's own work after a reload; in a new tab the
// latest work of a closed tab, which this tab takes as its own, else a copy
// of an open tab's, kept under a new name once it changes.
export async function restore() {
  const names = quietly(() => Object.keys(local()), []).filter((key) => key.startsWith(kWork))
    .map((key) => key.slice(kWork.length));
  // Refused storage is said at once, before anything is typed.
  if (probe() === 'blocked') tell('blocked');
  let tab = session.get(kTab);
  let shown = null;
  let others = 0;
  if (tab !== null) {
    shown = names.includes(tab) ? read(tab) : null;
    if (!(await claim(tab))) tab = null; // a duplicated tab: the same work, a name of its own
  } else {
    const live = await liveTabs();
    const works = names.map((t) => ({ t, w: read(t, false) })).filter((x) => x.w).sort((a, b) => b.w.saved - a.w.saved);
    const closed = live ? works.filter((x) => !live.has(lockName(x.t))) : [];
    for (const { t } of closed) {
      if (await claim(t)) {
        tab = t;
        shown = read(t);
        break;
      }
    }
    if (!shown && works.length) shown = read(works[0].t);
    if (!shown && quietly(() => local().getItem(kLegacy)) !== null) {
      shown = readLegacy();
      kept.legacy = shown !== null;
    }
    others = closed.filter((x) => x.t !== tab).length;
  }
  if (tab === null) {
    tab = newTab();
    await claim(tab);
  } else if (shown && !shown.sourceLost) {
    kept.storedSource = shown.source; // this tab's: not written again until it changes
  }
  if (kept.tab !== null) return; // left meanwhile, its work kept under a name of its own
  session.set(kTab, tab);
  kept.tab = tab;
  if (shown && !empty(shown)) {
    await put(shown, false);
    let note = 'Your work from last time is back, as this browser kept it.';
    if (shown.sourceLost && shown.origin === 'own') note += ' Its source was too large to keep, or refused, and is not back.';
    if (others > 0) note += ` The work of ${others} other closed tab${others === 1 ? ' is' : 's are'} kept ` +
      'too: open the page in a new tab to bring it back.';
    $('work-note').textContent = note;
    $('start-afresh').hidden = false;
  }
  if (kept.pending) saveSoon();
  // For scripts and tests: the page is open with its work.
  document.documentElement.dataset.ready = '';
}
