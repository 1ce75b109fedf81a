// The puzzle source: shown (a large one in part), edited, and refreshed
// with its problems as VelmoCheck reports them and its boards as VelmoDB
// stores them.
const { $, work } = page;
const { cp1252, utf8, toCp1252, lines } = page.text;
const { rove, placeCursor, kMax } = page.lists;

// Big sources are kept as bytes and shown in part: a text area would take
// seconds to lay out megabytes, and it turns CR LF into LF.
const kShownMax = 200000;
// `foreign`: the characters typed here that the handheld lacks; `shown`:
// the bytes the text area shows, unedited since (`edited` false).
const source = { shownWhole: true, foreign: [], generation: 0, shown: null, edited: false };
$('source').addEventListener('input', () => { source.edited = true; });

function show(bytes, note) {
  work.source = bytes;
  source.foreign = [];
  const shown = bytes.length > kShownMax ? bytes.subarray(0, kShownMax) : bytes;
  source.shownWhole = bytes.length <= kShownMax;
  const area = $('source');
  // A text area given its text anew lays it all out again: the same text,
  // as each keystroke at the end of a large pack gives, is left as it is.
  if (source.edited || !source.shown || !page.same(source.shown, shown)) {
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
  page.build.withdraw();
  work.origin = 'own';
  show(out, '');
  $('source').focus();
  page.track(refresh());
  page.kept.saveSoon();
});

async function refresh() {
  const generation = ++source.generation;
  const files = { 'source.vdb': work.source };
  const [check, db] = await Promise.all([
    page.velmo.run('VelmoCheck', ['source.vdb'], files),
    page.velmo.run('VelmoDB', ['source.vdb', 'preview.pdb', 'Preview'], files),
  ]);
  if (generation !== source.generation) return;
  showDiagnostics(check);
  page.boards.show(db.files['velmodb.tmp'] || new Uint8Array(0));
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

function showDiagnostics(check) {
  // A character typed here that the handheld lacks: what the programs
  // read in its place, at its line and column, first.
  const typed = source.foreign.map(({ line, column, ch, bytes }) =>
    `source.vdb:${line}:${column}: error: '${ch}' (U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) ` +
    `has no cell on the handheld, which shows Windows-1252 characters only: VelmoDB reads the ${bytes.length} ` +
    `bytes ${cp1252.decode(bytes)} in its place`);
  const checked = firstLines(check.stdout, kMax);
  const all = [...typed, ...checked.lines].slice(0, kMax);
  const list = $('diagnostics');
  const items = [];
  for (const line of all) {
    const m = /^source\.vdb:(\d+):(?:(\d+):)? (error|warning|note): (.*)$/.exec(line);
    if (!m) continue;
    const [, l, c, severity, text] = m;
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
    items.push(li);
  }
  list.replaceChildren(...items);
  rove(list);
  // VelmoCheck's own count, from its closing line.
  const counted = /^(\d+) errors? and (\d+) warnings?\.$/m.exec(utf8.decode(check.stderr));
  const errors = typed.length + (counted ? Number(counted[1]) : 0);
  const warnings = counted ? Number(counted[2]) : 0;
  const shown = checked.more || typed.length + checked.lines.length > kMax ? `, the first ${kMax} shown` : '';
  $('diagnostics-count').textContent = all.length === 0
    ? (work.source.length ? 'No problem found.' : '')
    : `${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'}${shown}.`;
}

// The source as typed here, once typing pauses.
const editSoon = page.debounce(() => {
  source.foreign = [];
  work.source = toCp1252($('source').value, source.foreign);
  work.origin = 'own';
  $('source-note').textContent = '';
  return refresh();
}, 300);

page.source = { show, refresh, editSoon };
