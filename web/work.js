// The author's work, owned here: the phrases, the description and the file
// name as their fields hold them, the source as the programs read it, and
// whose the source is. The other parts of the page show it and act on its
// changes, which they hear of here; none of them calls another to do so.
//
// `origin` tells whose the source is: laid out from the phrases, or the
// author's own (opened or edited here), which the phrases never replace
// unasked.
import { $ } from './dom.js';
import { track } from './tasks.js';

export const work = { source: new Uint8Array(0), origin: 'phrases' };

// The fields of the work that are kept, brought back and stored: a field
// is added here, and in the part that shows it.
export const kFields = ['phrases', 'source', 'origin', 'description', 'filename'];
export const kFresh = { phrases: '', source: new Uint8Array(0), origin: 'phrases', description: 'My puzzles',
  filename: 'puzzles' };

// What the parts do as the work changes, each told in its turn:
//   show(next, how)    the fields in `next` replaced: show them
//   follow(next, how)  then lay out, check: a promise
//   edit(field)        the author typed into a field
//   keep()             the work is to be stored soon
//   flush()            typing not yet taken in is taken in now
//   asking()           whether the phrases wait for an answer or a layout
const heard = { show: [], follow: [], edit: [], keep: [], flush: [], asking: [] };
export const on = (what, fn) => heard[what].push(fn);
const tell = (what, ...args) => heard[what].map((fn) => fn(...args));

export const flush = () => tell('flush');
export const keepSoon = () => tell('keep');

// The work on screen, as Bring back and the store take it. `asking`: the
// phrases wait for the author's answer, or for their layout, which asks
// again when the work comes back.
export function current() {
  return {
    phrases: $('phrases').value, source: work.source, origin: work.origin,
    description: $('description').value, filename: $('filename').value, asking: tell('asking').some(Boolean),
  };
}
export const empty = (w) => w.phrases === '' && w.source.length === 0 && w.description === kFresh.description &&
  w.filename === kFresh.filename;

// The author typed into a field: from then on Ctrl+Z there is the box's own,
// and what is typed into the source is the author's own at once (clearing
// the phrases meanwhile does not clear it).
export function edited(field) {
  for (const r of replaced) r.boxes.delete(field);
  if (field === 'source') work.origin = 'own';
  tell('edit', field);
}

// The one way the work on screen is replaced: a file opened, Replace, Start
// afresh, Bring back, the returns converted, a fix, a layout of the phrases.
// What it replaces (the `fields` named) is kept for Bring back and Ctrl+Z;
// then the parts withdraw the build, clear the question, show the new work,
// keep it soon, and lay it out or check it. `next` holds the fields that
// change. Gives whether there was work to keep, and `shown`, which settles
// once the page shows what follows.
//   keep: false  the work replaced is not kept (Bring back keeps it its own way)
//   save: false  for the kept work coming back, which is kept already
//   derived      the phrases' layout, following what the author typed, which
//                withdrew the build and is kept already: shown and checked alone
//   restoring    the phrases come back with their source as the author left it
//   note         said beside the source
export function replace(next, fields = Object.keys(next), how = {}) {
  const { derived = false, keep = !derived } = how;
  const kept = keep && keepReplaced(fields);
  if ('origin' in next) work.origin = next.origin === 'own' ? 'own' : 'phrases';
  if ('source' in next) work.source = next.source;
  tell('show', next, how);
  const shown = track(Promise.all(tell('follow', next, how)));
  return { kept, shown };
}

// What was replaced, the latest last, a few levels deep; each with the
// fields replaced since and the boxes whose text was replaced, each until
// the author edits it (from then on Ctrl+Z is the box's own).
const replaced = [];
const kLevels = 8;
const top = () => replaced[replaced.length - 1] || null;

// Before the work on screen is replaced, with the fields the action
// replaces; whether there was any work to keep.
function keepReplaced(fields) {
  const now = current();
  if (empty(now)) return false;
  // What is kept already holds these fields as they are (a phrase file
  // opened, then Replace): it stays, the older of the two.
  const old = top();
  const held = old && fields.every((f) => !old.fields.has(f)) &&
    kFields.every((f) => old.fields.has(f) || old.work[f] === now[f]);
  if (!held) {
    replaced.push({ work: now, fields: new Set(), boxes: new Set() });
    if (replaced.length > kLevels) replaced.shift();
  }
  for (const f of fields) {
    top().fields.add(f);
    if (f === 'phrases' || f === 'source') top().boxes.add(f);
  }
  $('bring-back').hidden = false;
  return true;
}

// A work put on screen whole: kept work coming back, or what was replaced.
// The phrases' refusals again; an own source stays as it was, and the
// question, if it was asked, is asked again.
export function put(w, save) {
  const next = {};
  for (const f of kFields) next[f] = w[f];
  return replace(next, [], { keep: false, save, restoring: !w.asking }).shown;
}

// The latest of what was replaced comes back, and each click goes one
// further back. What it replaces in turn goes under the oldest, so that
// nothing is lost and the clicks come round to it; Ctrl+Z, which never
// redoes, does not bring it back.
async function bringBack() {
  const back = replaced.pop();
  if (!back) return;
  const now = current();
  if (!empty(now)) replaced.unshift({ work: now, fields: new Set(kFields), boxes: new Set() });
  const none = replaced.length === 0;
  if (none && document.activeElement === $('bring-back')) $('phrases').focus();
  $('bring-back').hidden = none;
  $('work-note').textContent = 'What was replaced is back.';
  await put(back.work, true);
}
$('bring-back').addEventListener('click', () => track(bringBack()));

for (const box of ['phrases', 'source']) {
  $(box).addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z' &&
        top() && top().boxes.has(box)) {
      e.preventDefault();
      track(bringBack());
    }
  });
}
