// The boards: each stored record as the handheld shows it, a page of them
// at a time, beside the phrases; the board of the phrase line being typed
// marked and kept in view, and a board chosen puts the caret on its phrase
// line, or on its lines in the author's own source.
import { $ } from './dom.js';
import { record as layout, phraseNote } from './core.js';
import { cp1252 } from './text.js';
import { rove, placeCursor } from './lists.js';
import { velmo } from './velmo.js';
import { same, track } from './tasks.js';
import { work } from './work.js';
const kBoardsPage = 24;
// `records`: VelmoDB's work file, `count` records; `lines`: the phrase line
// of each record, read from the source they were taken from (`of`);
// `drawn`: what each board on screen shows.
const boards = { records: new Uint8Array(0), count: 0, page: 0, lines: null, of: null, drawn: null };
const record = (i) => boards.records.subarray(i * layout.size, (i + 1) * layout.size);

// VelmoLayout writes each puzzle after a comment naming its phrase line,
// "NOTE phrases.txt:LINE: ", the note as the core defines it. Only a source that is the phrases' layout, whole,
// ties boards to lines. Read from the bytes, a line at a time: decoding
// megabytes at each keystroke would freeze the typing.
const kNote = [...`${phraseNote}phrases.txt:`].map((ch) => ch.charCodeAt(0));
function noteLine(bytes, at) {
  for (let i = 0; i < kNote.length; ++i) if (bytes[at + i] !== kNote[i]) return 0;
  let line = 0;
  let i = at + kNote.length;
  for (; bytes[i] >= 48 && bytes[i] <= 57; ++i) line = line * 10 + bytes[i] - 48;
  return bytes[i] === 58 && i > at + kNote.length ? line : 0;
}
function phraseLines() {
  if (work.origin !== 'phrases') return null;
  if (boards.of !== work.source) {
    const bytes = work.source;
    boards.of = bytes;
    const found = [];
    for (let at = 0; at < bytes.length; at = bytes.indexOf(10, at) + 1 || bytes.length) {
      const line = noteLine(bytes, at);
      if (line) found.push(line);
    }
    boards.lines = found;
  }
  return boards.lines.length === boards.count ? boards.lines : null;
}

// Which lines of the author's own source make record `index`: VelmoDB
// itself says, run on the source's first lines. The record is complete on
// the first line through which VelmoDB takes index + 1 records, and its
// lines follow the one that completes the record before it.
async function sourceLines(index) {
  const bytes = work.source;
  const ends = [];
  for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) ends.push(at + 1);
  if (ends.length === 0 || ends[ends.length - 1] !== bytes.length) ends.push(bytes.length);
  const taken = async (lines) => {
    const r = await velmo.run('VelmoDB', ['source.vdb', 'preview.pdb', 'Preview'],
      { 'source.vdb': bytes.slice(0, ends[lines - 1]) });
    return (r.files['velmodb.tmp'] || new Uint8Array(0)).length / layout.size;
  };
  const completing = async (records, high) => {
    let low = 1;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (await taken(mid) >= records) high = mid; else low = mid + 1;
    }
    return low;
  };
  const last = await completing(index + 1, ends.length);
  const first = index === 0 ? 1 : await completing(index, last) + 1;
  return work.source === bytes ? [first, last] : null;
}

// The lines selected in the source, the caret at their start.
async function toSource(index) {
  const lines = await sourceLines(index);
  if (!lines) return;
  const area = $('source');
  placeCursor(area, lines[0], 1);
  const text = area.value;
  const start = area.selectionStart;
  let end = start;
  for (let l = lines[0]; l <= lines[1]; ++l) {
    const next = text.indexOf('\n', end);
    end = next < 0 ? text.length : l < lines[1] ? next + 1 : next;
  }
  area.setSelectionRange(start, end, 'backward');
}

// The record of the phrase line the caret is on, or -1.
function typed() {
  const area = $('phrases');
  const lines = document.activeElement === area ? phraseLines() : null;
  if (!lines || lines.length === 0) return -1;
  const text = area.value;
  const caret = area.selectionStart;
  let line = 1;
  for (let at = text.indexOf('\n'); at >= 0 && at < caret; at = text.indexOf('\n', at + 1)) ++line;
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (lines[mid] < line) low = mid + 1; else high = mid;
  }
  return lines[low] === line ? low : -1;
}

// The board of the line being typed: its page turned to, marked, and
// scrolled into the part of the boards' box that is on screen. Only the box
// scrolls, never the page away from the phrases.
// At each keystroke: what is marked already is not written again, which
// would have the page laid out twice in the keystroke's frame.
function follow() {
  const index = typed();
  const at = Math.floor(index / kBoardsPage);
  if (index >= 0 && at !== boards.page) {
    boards.page = at;
    draw();
    return;
  }
  const box = $('boards');
  const figure = index < 0 ? null : box.children[index - at * kBoardsPage];
  for (const marked of box.querySelectorAll('.board.current')) {
    if (marked === figure) continue;
    marked.classList.remove('current');
    marked.removeAttribute('aria-current');
  }
  if (!figure) return;
  if (!figure.classList.contains('current')) {
    figure.classList.add('current');
    figure.setAttribute('aria-current', 'true');
  }
  fit();
  if (box.scrollHeight <= box.clientHeight) return;
  const shown = box.getBoundingClientRect();
  const top = Math.max(shown.top, 0);
  const bottom = Math.min(shown.bottom, window.innerHeight);
  const r = figure.getBoundingClientRect();
  if (r.top < top) box.scrollTop -= top - r.top;
  else if (r.bottom > bottom) box.scrollTop += Math.min(r.bottom - bottom, r.top - top);
}
for (const event of ['keyup', 'click', 'focus']) $('phrases').addEventListener(event, follow);

// Beside the phrases the boards' panel stays on screen as the page scrolls,
// and ends at the window's bottom edge even before the page has scrolled it
// to the top, so that no board in its box is below the window.
function fit() {
  const panel = $('boards-panel');
  const style = getComputedStyle(panel);
  if (style.position !== 'sticky') {
    if (panel.style.maxHeight) panel.style.maxHeight = '';
    return;
  }
  const gap = parseFloat(style.top) || 0;
  const height = `${window.innerHeight - Math.max(panel.getBoundingClientRect().top, gap) - gap}px`;
  if (panel.style.maxHeight !== height) panel.style.maxHeight = height;
}
let fitting = 0;
const fitSoon = () => { if (!fitting) fitting = requestAnimationFrame(() => { fitting = 0; fit(); }); };
window.addEventListener('scroll', fitSoon, { passive: true });
window.addEventListener('resize', fitSoon);
fitSoon();

// The boards share one width, measured on the first as it changes: a
// container query on each board would lay them all out again whenever one
// of them is drawn anew, at every keystroke.
let measured = null;
const sizes = new ResizeObserver(([entry]) => {
  $('boards').style.setProperty('--board-width', `${entry.contentBoxSize[0].inlineSize}px`);
});
function measure(figure) {
  if (figure === measured) return;
  if (measured) sizes.unobserve(measured);
  measured = figure;
  if (figure) sizes.observe(figure);
}

export function draw() {
  const total = boards.count;
  const first = boards.page * kBoardsPage;
  const shown = [];
  for (let i = first; i < Math.min(total, first + kBoardsPage); ++i) shown.push(record(i));
  // A board leads to its phrase line, or to its lines in a source shown
  // whole and editable here; in a large one or one of lone returns, the
  // lines the text area shows are not VelmoDB's.
  const lines = phraseLines();
  const own = !lines && work.source.length > 0 && !$('source').readOnly;
  // A board that shows the same record, leading to the same line, stays as
  // it is: a keystroke redraws the board of its line alone.
  const was = boards.drawn && boards.drawn.first === first && boards.drawn.own === own ? boards.drawn.items : [];
  const items = shown.map((bytes, i) => ({ bytes, line: lines ? lines[first + i] : 0 }));
  boards.drawn = { first, own, items };
  const box = $('boards');
  items.forEach(({ bytes, line }, i) => {
    if (i < was.length && was[i].line === line && same(was[i].bytes, bytes)) return;
    const to = line ? {
      label: `to its phrase, line ${line}`,
      go: () => {
        placeCursor($('phrases'), line, 1);
        follow();
      },
    } : own ? { label: 'to its lines in the source', go: () => track(toSource(first + i)) } : null;
    const figure = board(bytes, first + i + 1, to);
    if (i < box.children.length) box.children[i].replaceWith(figure); else box.append(figure);
  });
  while (box.children.length > items.length) box.lastChild.remove();
  measure(box.firstElementChild);
  rove($('boards'));
  // Boards without a button to take the focus: the box takes it, so that
  // the keys scroll it.
  if ($('boards').querySelector('button')) $('boards').removeAttribute('tabindex');
  else $('boards').tabIndex = 0;
  $('boards-range').textContent = total === 0 ? 'No puzzle yet.'
    : `Puzzles ${first + 1} to ${first + shown.length} of ${total}`;
  $('boards-previous').disabled = boards.page === 0;
  $('boards-next').disabled = first + kBoardsPage >= total;
  follow();
}

// VelmoDB's work file holds the records.
export function show(work) {
  boards.records = work;
  boards.count = Math.floor(work.length / layout.size);
  boards.page = Math.min(boards.page, Math.max(0, Math.ceil(boards.count / kBoardsPage) - 1));
  draw();
}

// One stored record, as the core lays it out: rows of cells, the corners
// not part of the board, then the category; where its lines are known, a
// button to them.
function board(record, number, to) {
  const rows = [];
  for (let r = 0; r < layout.boardRows; ++r) {
    rows.push(cp1252.decode(record.subarray(layout.row * r, layout.row * r + layout.cells)));
  }
  const end = record.subarray(layout.category, layout.category + layout.categoryMax + 1).indexOf(0);
  const category = cp1252.decode(record.subarray(layout.category, end < 0 ? layout.size : layout.category + end));
  const figure = document.createElement('figure');
  figure.className = 'board';
  figure.dataset.cells = rows.join('\n');
  figure.dataset.category = category;
  const grid = document.createElement('div');
  grid.className = 'grid';
  grid.setAttribute('aria-hidden', 'true');
  rows.forEach((row, r) => [...row].forEach((cell, x) => {
    const div = document.createElement('div');
    const corner = layout.corners.includes(layout.row * r + x);
    div.className = `cell${corner ? ' corner' : cell === ' ' ? ' blank' : ''}`;
    div.textContent = corner || cell === ' ' ? '' : cell;
    grid.append(div);
  }));
  const text = document.createElement('p');
  text.className = 'sr-only';
  text.textContent = rows.map((row, r) => `Row ${r + 1}: ${row.replace(/^\*|\*$/g, ' ').trim() || 'blank'}`).join('\n');
  const caption = document.createElement('figcaption');
  const n = document.createElement('span');
  n.className = 'number';
  n.textContent = `${number}. `;
  if (to) {
    // The whole board takes a click; the button is its keyboard's way.
    const button = document.createElement('button');
    button.type = 'button';
    button.append(n, category);
    button.setAttribute('aria-label', `${number}. ${category}: ${to.label}`);
    caption.append(button);
    figure.addEventListener('click', to.go);
  } else {
    caption.append(n, category);
  }
  figure.append(grid, text, caption);
  figure.setAttribute('aria-label', `Puzzle ${number}: ${category}`);
  return figure;
}

// Paging keeps the focus on a control: at either end, on the other button.
$('boards-previous').addEventListener('click', () => {
  --boards.page;
  draw();
  if ($('boards-previous').disabled) $('boards-next').focus();
});
$('boards-next').addEventListener('click', () => {
  ++boards.page;
  draw();
  if ($('boards-next').disabled) $('boards-previous').focus();
});

// On a phone the boards are under the phrases: one link there, one back.
$('to-boards').addEventListener('click', (e) => {
  e.preventDefault();
  const box = $('boards');
  (box.querySelector('.current button') || box.querySelector('button[tabindex="0"]') || $('boards-title')).focus();
});
$('to-phrases').addEventListener('click', (e) => {
  e.preventDefault();
  $('phrases').focus();
});

