// The page's glue: it hands text and files to the programs, which run in a
// Web Worker exactly as on a command line, and shows what they give back.
// Every rule (layout, checks, the database) is the programs' own.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const worker = new Worker(URL.createObjectURL(new Blob([$('velmo-worker').textContent], { type: 'text/javascript' })));
  const pending = new Map();
  let nextId = 1;
  worker.onmessage = (event) => {
    const { id, result, error } = event.data;
    const { resolve, reject } = pending.get(id);
    pending.delete(id);
    if (error) reject(new Error(error)); else resolve(result);
  };

  // velmo.run(program, args, files): a program's run, as from a command line.
  // `files` maps names to Uint8Array; the result holds the status, the exact
  // bytes of standard output and error, and every file left in the directory.
  const velmo = {
    run(program, args = [], files = {}) {
      return new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, { resolve, reject });
        worker.postMessage({ id, program, args: args.map(String), files });
      });
    },
  };
  window.velmo = velmo;

  // The handheld's character set, as the browser knows it.
  const cp1252 = new TextDecoder('windows-1252');
  const utf8 = new TextDecoder('utf-8');
  const toCp1252 = (() => {
    const map = new Map();
    for (let b = 255; b >= 0; --b) map.set(cp1252.decode(new Uint8Array([b])), b);
    const encoder = new TextEncoder();
    return (text) => {
      const out = [];
      for (const ch of text) {
        const b = map.get(ch);
        if (b !== undefined) out.push(b); else out.push(...encoder.encode(ch));
      }
      return new Uint8Array(out);
    };
  })();
  const lines = (bytes) => utf8.decode(bytes).split('\n').filter((l) => l !== '');

  // Big sources are kept as bytes and shown in part: a text area would take
  // seconds to lay out megabytes, and it turns CR LF into LF.
  const kShownMax = 200000;
  const kBoardsPage = 24;
  const kDiagnosticsMax = 1000;
  const state = { source: new Uint8Array(0), shownWhole: true, records: [], page: 0, generation: 0 };

  function debounce(fn, ms) {
    let timer = 0;
    return () => { clearTimeout(timer); timer = setTimeout(fn, ms); };
  }

  function showSource(bytes, note) {
    state.source = bytes;
    const text = cp1252.decode(bytes.length > kShownMax ? bytes.subarray(0, kShownMax) : bytes);
    state.shownWhole = bytes.length <= kShownMax;
    const source = $('source');
    if (state.shownWhole) {
      source.value = text;
      source.readOnly = false;
    } else {
      source.value = text.slice(0, text.lastIndexOf('\n') + 1);
      source.readOnly = true;
    }
    $('source-note').textContent = note ||
      (state.shownWhole ? '' : `A large source: its first ${source.value.split('\n').length - 1} lines are shown, ` +
        `and it is checked and built whole (${bytes.length} bytes). Edit it in a text editor.`);
  }

  // Phrases to source: VelmoLayout, its refusals beside the lines.
  async function layOut() {
    const phrases = $('phrases').value;
    const errors = $('phrase-errors');
    if (phrases.trim() === '') {
      errors.replaceChildren();
      return;
    }
    const r = await velmo.run('VelmoLayout', ['phrases.txt'], { 'phrases.txt': new TextEncoder().encode(phrases) });
    errors.replaceChildren(...lines(r.stderr).map((line) => {
      const m = /^phrases\.txt:(\d+): error: (.*)$/.exec(line);
      const li = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'error';
      button.textContent = m ? `Line ${m[1]}: ${m[2]}` : line;
      if (m) {
        button.dataset.line = m[1];
        button.addEventListener('click', () => placeCursor($('phrases'), Number(m[1]), 1));
      }
      li.append(button);
      return li;
    }));
    $('phrases').setAttribute('aria-invalid', errors.children.length > 0 ? 'true' : 'false');
    showSource(r.stdout, '');
    await refresh();
  }

  function placeCursor(area, line, column) {
    const text = area.value;
    let at = 0;
    for (let l = 1; l < line && at >= 0; ++l) at = text.indexOf('\n', at) + 1 || -1;
    if (at < 0) return;
    const end = text.indexOf('\n', at);
    at = Math.min(at + Math.max(column - 1, 0), end < 0 ? text.length : end);
    area.focus();
    area.setSelectionRange(at, at);
    // Scroll the line into view: the area's own line height times the line.
    const height = parseFloat(getComputedStyle(area).lineHeight) || 20;
    area.scrollTop = Math.max(0, (line - 3) * height);
  }

  // The source's problems, as VelmoCheck reports them, and its boards, as
  // VelmoDB stores them (the work file holds the records).
  async function refresh() {
    const generation = ++state.generation;
    const files = { 'source.vdb': state.source };
    const [check, db] = await Promise.all([
      velmo.run('VelmoCheck', ['source.vdb'], files),
      velmo.run('VelmoDB', ['source.vdb', 'preview.pdb', 'Preview'], files),
    ]);
    if (generation !== state.generation) return;
    showDiagnostics(check);
    const work = db.files['velmodb.tmp'] || new Uint8Array(0);
    state.records = [];
    for (let at = 0; at + 75 <= work.length; at += 75) state.records.push(work.subarray(at, at + 75));
    state.page = Math.min(state.page, Math.max(0, Math.ceil(state.records.length / kBoardsPage) - 1));
    drawBoards();
  }

  function showDiagnostics(check) {
    const all = lines(check.stdout);
    const list = $('diagnostics');
    const items = [];
    for (const line of all.slice(0, kDiagnosticsMax)) {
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
        if (state.shownWhole || Number(l) < $('source').value.split('\n').length) {
          placeCursor($('source'), Number(l), Number(c || 1));
        }
      });
      li.append(button);
      items.push(li);
    }
    list.replaceChildren(...items);
    const errors = all.filter((l) => / error: /.test(l)).length;
    const shown = all.length > kDiagnosticsMax ? `, the first ${kDiagnosticsMax} shown` : '';
    $('diagnostics-count').textContent = all.length === 0
      ? (state.source.length ? 'No problem found.' : '')
      : `${errors} error${errors === 1 ? '' : 's'}, ${all.length - errors} warning${all.length - errors === 1 ? '' : 's'}${shown}.`;
  }

  function drawBoards() {
    const boards = $('boards');
    const total = state.records.length;
    const first = state.page * kBoardsPage;
    const shown = state.records.slice(first, first + kBoardsPage);
    boards.replaceChildren(...shown.map((record, i) => board(record, first + i + 1)));
    $('boards-range').textContent = total === 0 ? 'No puzzle yet.'
      : `Puzzles ${first + 1} to ${first + shown.length} of ${total}`;
    $('boards-previous').disabled = state.page === 0;
    $('boards-next').disabled = first + kBoardsPage >= total;
  }

  // One stored record as the handheld shows it: four rows of 14 cells, the
  // corners not part of the board, then the category.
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

  async function build() {
    const name = ($('filename').value.trim() || 'puzzles').replace(/[\/\\]/g, '_');
    const file = `${name}.pdb`;
    const r = await velmo.run('VelmoDB', ['source.vdb', file, $('description').value], { 'source.vdb': state.source });
    const out = utf8.decode(r.stdout);
    // VelmoDB's own words after its banner.
    const banner = out.lastIndexOf('=====\n');
    $('summary').textContent = (banner < 0 ? out : out.slice(banner + 6)).trim();
    const link = $('download');
    if (link.href) URL.revokeObjectURL(link.href);
    const bytes = r.status === 0 ? r.files[file] : undefined;
    if (bytes) {
      link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      link.download = file;
      link.textContent = `Download ${file} (${bytes.length} bytes)`;
      link.hidden = false;
    } else {
      link.removeAttribute('href');
      link.hidden = true;
    }
  }

  function looksLikePhrases(text) {
    let bars = 0;
    let kinds = 0;
    for (const line of text.split('\n')) {
      const t = line.trim();
      if (t === '' || t.startsWith('//')) continue;
      if (/^[1-5]/.test(t)) ++kinds; else if (t.includes('|')) ++bars;
    }
    return bars > kinds;
  }

  async function open(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const message = $('open-message');
    $('phrase-errors').replaceChildren();
    const base = file.name.replace(/\.[^.]*$/, '') || 'puzzles';
    $('filename').value = base;
    if (/\.pdb$/i.test(file.name)) {
      const r = await velmo.run('VelmoDump', [file.name], { [file.name]: bytes });
      const said = utf8.decode(r.stderr).trim();
      if (r.status !== 0) {
        message.textContent = said || `VelmoDump could not read ${file.name}.`;
        message.className = 'error';
        return;
      }
      message.textContent = said ? `Opened ${file.name}. ${said}` : `Opened ${file.name}: ${lines(r.stdout)[0] || ''}`;
      message.className = said ? 'warning' : '';
      showSource(r.stdout);
    } else {
      const as = $('open-as').value;
      const text = utf8.decode(bytes);
      if (as === 'phrases' || (as === 'auto' && looksLikePhrases(text))) {
        $('phrases').value = text;
        message.textContent = `Opened ${file.name} as phrases.`;
        message.className = '';
        await layOut();
        return;
      }
      message.textContent = `Opened ${file.name} as puzzle source.`;
      message.className = '';
      showSource(bytes);
    }
    await refresh();
  }

  $('phrases').addEventListener('input', debounce(layOut, 300));
  $('source').addEventListener('input', debounce(() => {
    state.source = toCp1252($('source').value);
    $('source-note').textContent = '';
    refresh();
  }, 300));
  $('build').addEventListener('click', build);
  $('open').addEventListener('change', (e) => { if (e.target.files[0]) open(e.target.files[0]); });
  $('boards-previous').addEventListener('click', () => { --state.page; drawBoards(); });
  $('boards-next').addEventListener('click', () => { ++state.page; drawBoards(); });
  document.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files[0]) open(e.dataTransfer.files[0]);
  });
  drawBoards();
})();
