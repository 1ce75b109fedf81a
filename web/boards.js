// The boards: each stored record as the handheld shows it, a page of them
// at a time, beside the phrases; the board of the phrase line being typed
// marked and kept in view, and a board chosen puts the caret on its phrase
// line, or on its lines in the author's own source.
const { $, work } = page;
const { cp1252 } = page.text;
const { rove, placeCursor } = page.lists;
const kBoardsPage = 24;
// `lines`: the phrase line of each record, read from the source they were
// taken from (`of`).
const boards = { records: [], page: 0, lines: null, of: null };

// VelmoLayout writes each puzzle after a comment naming its phrase line.
// Only a source that is the phrases' layout, whole, ties boards to lines.
function phraseLines() {
  if (work.origin !== 'phrases') return null;
  if (boards.of !== work.source) {
    boards.of = work.source;
    const found = [];
    for (const m of cp1252.decode(work.source).matchAll(/^\/\/ phrases\.txt:(\d+): /gm)) found.push(Number(m[1]));
    boards.lines = found;
  }
  return boards.lines.length === boards.records.length ? boards.lines : null;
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
    const r = await page.velmo.run('VelmoDB', ['source.vdb', 'preview.pdb', 'Preview'],
      { 'source.vdb': bytes.slice(0, ends[lines - 1]) });
    return (r.files['velmodb.tmp'] || new Uint8Array(0)).length / 75;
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
function follow() {
  const index = typed();
  for (const figure of $('boards').querySelectorAll('.board.current')) {
    figure.classList.remove('current');
    figure.removeAttribute('aria-current');
  }
  if (index < 0) return;
  const at = Math.floor(index / kBoardsPage);
  if (at !== boards.page) {
    boards.page = at;
    draw();
    return;
  }
  const figure = $('boards').children[index - at * kBoardsPage];
  figure.classList.add('current');
  figure.setAttribute('aria-current', 'true');
  fit();
  const box = $('boards');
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
    panel.style.maxHeight = '';
    return;
  }
  const gap = parseFloat(style.top) || 0;
  panel.style.maxHeight = `${window.innerHeight - Math.max(panel.getBoundingClientRect().top, gap) - gap}px`;
}
let fitting = 0;
const fitSoon = () => { if (!fitting) fitting = requestAnimationFrame(() => { fitting = 0; fit(); }); };
window.addEventListener('scroll', fitSoon, { passive: true });
window.addEventListener('resize', fitSoon);
fitSoon();

function draw() {
  const total = boards.records.length;
  const first = boards.page * kBoardsPage;
  const shown = boards.records.slice(first, first + kBoardsPage);
  // A board leads to its phrase line, or to its lines in a source shown
  // whole and editable here; in a large one or one of lone returns, the
  // lines the text area shows are not VelmoDB's.
  const lines = phraseLines();
  const own = !lines && work.source.length > 0 && !$('source').readOnly;
  $('boards').replaceChildren(...shown.map((record, i) => {
    const line = lines && lines[first + i];
    const to = line ? {
      label: `to its phrase, line ${line}`,
      go: () => {
        placeCursor($('phrases'), line, 1);
        follow();
      },
    } : own ? { label: 'to its lines in the source', go: () => page.track(toSource(first + i)) } : null;
    return board(record, first + i + 1, to);
  }));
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

// VelmoDB's work file holds the records, 75 bytes each.
function show(work) {
  boards.records = [];
  for (let at = 0; at + 75 <= work.length; at += 75) boards.records.push(work.subarray(at, at + 75));
  boards.page = Math.min(boards.page, Math.max(0, Math.ceil(boards.records.length / kBoardsPage) - 1));
  draw();
}

// One stored record: four rows of 14 cells, the corners not part of the
// board, then the category; where its lines are known, a button to them.
function board(record, number, to) {
  const rows = [];
  for (let r = 0; r < 4; ++r) rows.push(cp1252.decode(record.subarray(15 * r, 15 * r + 14)));
  const end = record.indexOf(0, 60);
  const category = cp1252.decode(record.subarray(60, end < 0 ? 75 : end));
  const figure = document.createElement('figure');
  figure.className = 'board';
  figure.dataset.cells = rows.join('\n');
  figure.dataset.category = category;
  const grid = document.createElement('div');
  grid.className = 'grid';
  grid.setAttribute('aria-hidden', 'true');
  rows.forEach((row, r) => [...row].forEach((cell, x) => {
    const div = document.createElement('div');
    const corner = (r === 0 || r === 3) && (x === 0 || x === 13);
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

page.boards = { show, draw };
