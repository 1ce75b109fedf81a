// The boards: each stored record as the handheld shows it, a page of them
// at a time.
const { $ } = page;
const { cp1252 } = page.text;
const kBoardsPage = 24;
const boards = { records: [], page: 0 };

function draw() {
  const total = boards.records.length;
  const first = boards.page * kBoardsPage;
  const shown = boards.records.slice(first, first + kBoardsPage);
  $('boards').replaceChildren(...shown.map((record, i) => board(record, first + i + 1)));
  $('boards-range').textContent = total === 0 ? 'No puzzle yet.'
    : `Puzzles ${first + 1} to ${first + shown.length} of ${total}`;
  $('boards-previous').disabled = boards.page === 0;
  $('boards-next').disabled = first + kBoardsPage >= total;
}

// VelmoDB's work file holds the records, 75 bytes each.
function show(work) {
  boards.records = [];
  for (let at = 0; at + 75 <= work.length; at += 75) boards.records.push(work.subarray(at, at + 75));
  boards.page = Math.min(boards.page, Math.max(0, Math.ceil(boards.records.length / kBoardsPage) - 1));
  draw();
}

// One stored record: four rows of 14 cells, the corners not part of the
// board, then the category.
function board(record, number) {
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
  caption.append(n, category);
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

page.boards = { show, draw };
