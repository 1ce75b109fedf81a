// The puzzle source: shown (a large one in part), edited, and refreshed
// with its problems as VelmoCheck reports them and its boards as VelmoDB
// stores them.
import { $ } from './dom.js';
import { cp1252, utf8, toCp1252, lines } from './text.js';
import { rove, placeCursor, kMax } from './lists.js';
import { velmo } from './velmo.js';
import { debounce, same, track } from './tasks.js';
import { work, on, replace } from './work.js';
import { show as showBoards } from './boards.js';

// Big sources are kept as bytes and shown in part: a text area would take
// seconds to lay out megabytes, and it turns CR LF into LF.
const kShownMax = 200000;
// `foreign`: the characters typed here that the handheld lacks; `shown`:
// the bytes the text area shows, unedited since (`edited` false).
const source = { shownWhole: true, foreign: [], generation: 0, shown: null, edited: false };
$('source').addEventListener('input', () => { source.edited = true; });

function show(bytes, note) {
  source.foreign = [];
  const shown = bytes.length > kShownMax ? bytes.subarray(0, kShownMax) : bytes;
  source.shownWhole = bytes.length <= kShownMax;
  const area = $('source');
  // A text area given its text anew lays it all out again: the same text,
  // as each keystroke at the end of a large pack gives, is left as it is.
  if (source.edited || !source.shown || !same(source.shown, shown)) {
    const text = cp1252.decode(shown);
    area.value = source.shownWhole ? text : text.slice(0, text.lastIndexOf('\n') + 1);
  }
  source.shown = shown;
  source.edited = false;
  area.readOnly = !source.shownWhole;
  $('source-note').textContent = note ||
    (source.shownWhole ? '' : `A large source: its first ${area.value.split('\n').length - 1} lines are shown, ` +
      `and it is checked and built whole (${bytes.length} bytes). Edit it in a text editor.`);
  // A return that no line feed follows ends no line for VelmoDB, but the
  // text area shows one there and would make it a line feed at the first
  // edit: such a source stays as it is until the author converts it.
  const lone = loneReturns(bytes);
  $('convert-returns').hidden = lone === 0;
  if (lone > 0) {
    area.readOnly = true;
    $('source-note').textContent = `This source has ${lone} carriage return${lone === 1 ? '' : 's'} without a ` +
      'line feed, which VelmoDB does not take as line ends: the text area shows lines there that VelmoDB reads ' +
      'as one. It is checked and built as VelmoDB reads it; to edit it here, convert those returns to line feeds.';
  }
}

function loneReturns(bytes) {
  let n = 0;
  for (let i = bytes.indexOf(13); i >= 0; i = bytes.indexOf(13, i + 1)) if (bytes[i + 1] !== 10) ++n;
  return n;
}
$('convert-returns').addEventListener('click', () => {
  const bytes = work.source;
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; ++i) out[i] = bytes[i] === 13 && bytes[i + 1] !== 10 ? 10 : bytes[i];
  replace({ source: out, origin: 'own' }, ['source', 'origin']);
  $('source').focus();
});

async function refresh() {
  const generation = ++source.generation;
  const files = { 'source.vdb': work.source };
  const checked = work.source;
  const [check, db] = await Promise.all([
    velmo.run('VelmoCheck', ['--format=json', 'source.vdb'], files),
    velmo.run('VelmoDB', ['source.vdb', 'preview.pdb', 'Preview'], files),
  ]);
  if (generation !== source.generation) return;
  showDiagnostics(check, checked);
  showBoards(db.files['velmodb.tmp'] || new Uint8Array(0));
}

// The first of VelmoCheck's lines, as many as are listed: a source of
// many problems gives megabytes of them, which are not all decoded.
function firstLines(bytes, count) {
  let end = 0;
  for (let n = 0; n < count && end < bytes.length; ++n) {
    const next = bytes.indexOf(10, end);
    end = next < 0 ? bytes.length : next + 1;
  }
  return { lines: lines(bytes.subarray(0, end)), more: end < bytes.length };
}

// VelmoCheck's diagnostics, a JSON object a line, of the source `checked`.
function showDiagnostics(check, checked) {
  // A character typed here that the handheld lacks: what the programs
  // read in its place, at its line and column, first.
  const typed = source.foreign.map(({ line, column, ch, bytes }) => ({ line, column, severity: 'error', fixes: [],
    message: `'${ch}' (U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) has no cell on the ` +
      `handheld, which shows Windows-1252 characters only: VelmoDB reads the ${bytes.length} bytes ` +
      `${cp1252.decode(bytes)} in its place` }));
  const said = firstLines(check.stdout, kMax);
  const reported = said.lines.map((line) => JSON.parse(line)).filter((d) => d.file === 'source.vdb');
  const all = [...typed, ...reported].slice(0, kMax);
  const list = $('diagnostics');
  const items = [];
  let fixable = false;
  for (const { line, column, severity, message: text, fixes } of all) {
    const l = String(line);
    const c = column === null ? '' : String(column);
    const li = document.createElement('li');
    li.dataset.line = l;
    li.dataset.column = c || '';
    li.dataset.severity = severity;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = severity;
    button.textContent = `${l}:${c || ''} ${severity} ${text}`;
    button.addEventListener('click', () => {
      if (source.shownWhole || Number(l) < $('source').value.split('\n').length) {
        placeCursor($('source'), Number(l), Number(c || 1));
      }
    });
    li.append(button);
    // A fix VelmoCheck makes unasked is "Fix"; choices, and a line for the
    // author to write, are each named by what they put in.
    const sure = fixes.length === 1 && fixes[0].applicability === 'machine-applicable';
    for (const fix of fixes) {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'fix';
      b.textContent = sure ? 'Fix' : `Fix: ${putIn(fix)}`;
      b.setAttribute('aria-label', `${b.textContent}, line ${l}`);
      b.addEventListener('click', () => track(applyFix(fix, checked, items.indexOf(li))));
      li.append(b);
      fixable ||= fix.applicability === 'machine-applicable';
    }
    items.push(li);
  }
  list.replaceChildren(...items);
  rove(list);
  source.fixAll = fixable ? checked : null;
  $('fix-all').hidden = !fixable;
  // VelmoCheck's own count, from its closing line.
  const counted = /^(\d+) errors? and (\d+) warnings?\.$/m.exec(utf8.decode(check.stderr));
  const errors = typed.length + (counted ? Number(counted[1]) : 0);
  const warnings = counted ? Number(counted[2]) : 0;
  const shown = said.more || typed.length + said.lines.length > kMax ? `, the first ${kMax} shown` : '';
  $('diagnostics-count').textContent = all.length === 0
    ? (work.source.length ? 'No problem found.' : '')
    : `${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'}${shown}.`;
}

// A fix's edits, byte offsets into the file as checked; in their text a
// character U+0080 to U+00FF stands for the byte of its value.
const editBytes = (text) => Uint8Array.from(text, (ch) => ch.charCodeAt(0));
const inOrder = (edits) => [...edits].sort((a, b) => a.start - b.start);
function applied(bytes, edits) {
  const parts = [];
  let at = 0;
  for (const e of inOrder(edits)) {
    parts.push(bytes.subarray(at, e.start), editBytes(e.text));
    at = e.end;
  }
  parts.push(bytes.subarray(at));
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let n = 0;
  for (const p of parts) {
    out.set(p, n);
    n += p.length;
  }
  return out;
}
// What a choice puts in, as the author reads it.
function putIn(fix) {
  const shown = (text) => cp1252.decode(editBytes(text)).replace(/\r/g, '\\r').replace(/\n/g, '\\n')
    .replace(/\t/g, '\\t');
  return fix.edits.map((e) => (e.text === '' ? 'delete' : `${e.start === e.end ? 'insert ' : ''}'${shown(e.text)}'`))
    .join(', ');
}

// The text area's place of byte `offset`: it shows CR LF as one line feed.
function shownAt(bytes, offset) {
  let at = offset;
  for (let i = bytes.indexOf(13); i >= 0 && i < offset; i = bytes.indexOf(13, i + 1)) if (bytes[i + 1] === 10) --at;
  return at;
}

// A fix made, or every fix VelmoCheck makes unasked: one step of the way
// back. Only on the source as checked: one edited since has its own list
// coming. The focus goes on to the next problem, or, for a line the author
// must write, to that line, selected.
async function applyFix(fix, checked, index) {
  editSoon.flush();
  if (work.source !== checked) return;
  const fixed = applied(checked, fix.edits);
  await replace({ source: fixed, origin: 'own' }, ['source', 'origin']).shown;
  if (work.source !== fixed) return;
  const area = $('source');
  const inserted = fix.applicability === 'has-placeholders' && inOrder(fix.edits).find((e) => e.text !== '');
  if (inserted && source.shownWhole && !area.readOnly) {
    // Where its text lands in the fixed source: the edits before it moved it.
    let start = inserted.start;
    for (const e of fix.edits) if (e.start < inserted.start) start += editBytes(e.text).length - (e.end - e.start);
    const from = shownAt(fixed, start);
    const text = area.value;
    const end = text.indexOf('\n', from);
    area.focus();
    area.setSelectionRange(text.lastIndexOf('\n', from - 1) + 1, end < 0 ? text.length : end);
    return;
  }
  focusProblem(index);
}
function focusProblem(index) {
  const buttons = [...$('diagnostics').querySelectorAll('li > button:first-child')];
  const to = buttons[Math.min(index, buttons.length - 1)];
  if (!to) {
    $('source').focus();
    return;
  }
  for (const b of $('diagnostics').querySelectorAll('button')) b.tabIndex = b === to ? 0 : -1;
  to.focus();
}
$('fix-all').addEventListener('click', () => track((async () => {
  editSoon.flush();
  const checked = source.fixAll;
  if (!checked || work.source !== checked) return;
  // VelmoCheck makes them itself, as on a command line: the same bytes.
  const r = await velmo.run('VelmoCheck', ['--fix', 'source.vdb'], { 'source.vdb': checked });
  const fixed = r.files['source.vdb'];
  if (r.status > 1 || !fixed || work.source !== checked) return;
  await replace({ source: fixed, origin: 'own' }, ['source', 'origin']).shown;
  focusProblem(0);
})()));

// The source as typed here, once typing pauses: the box's text is the
// work's source, which nothing else shows, so it is taken as it is.
const editSoon = debounce(() => {
  source.foreign = [];
  work.source = toCp1252($('source').value, source.foreign);
  work.origin = 'own';
  $('source-note').textContent = '';
  return refresh();
}, 300);
on('edit', (field) => { if (field === 'source') editSoon(); });
on('flush', () => editSoon.flush());

// A source replaced is shown, then checked; beside phrases laid out again,
// their layout checks it, but an own source, or one no phrases give, is
// checked as it is.
on('show', (next, how) => { if ('source' in next) show(work.source, how.note || ''); });
on('follow', (next) => (!('phrases' in next) || work.origin === 'own' || $('phrases').value.trim() === ''
  ? refresh() : null));
