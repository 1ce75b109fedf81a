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
  const cp1252Byte = (() => {
    const map = new Map();
    for (let b = 255; b >= 0; --b) map.set(cp1252.decode(new Uint8Array([b])), b);
    return (ch) => map.get(ch);
  })();
  const encoder = new TextEncoder();
  // Text typed here as the bytes the programs read: a character the
  // handheld's set lacks becomes its UTF-8 bytes, and is listed in
  // `foreign` with its line and the column of its first byte.
  const toCp1252 = (text, foreign = null) => {
    const out = [];
    let line = 1;
    let column = 1;
    for (const ch of text) {
      const before = out.length;
      const b = cp1252Byte(ch);
      if (b !== undefined) {
        out.push(b);
      } else {
        const bytes = encoder.encode(ch);
        if (foreign) foreign.push({ line, column, ch, bytes });
        out.push(...bytes);
      }
      if (ch === '\n') {
        ++line;
        column = 1;
      } else {
        column += out.length - before;
      }
    }
    return new Uint8Array(out);
  };
  const lines = (bytes) => utf8.decode(bytes).split('\n').filter((l) => l !== '');

  // Big sources are kept as bytes and shown in part: a text area would take
  // seconds to lay out megabytes, and it turns CR LF into LF.
  const kShownMax = 200000;
  const kBoardsPage = 24;
  const kDiagnosticsMax = 1000;
  // `origin` tells whose the source is: laid out from the phrases, or the
  // author's own (opened or edited here), which the phrases never replace
  // unasked. `laid` is the phrases' source while the author is asked.
  const state = {
    source: new Uint8Array(0), shownWhole: true, records: [], page: 0, generation: 0,
    origin: 'phrases', laid: null, inFlight: new Set(), building: false, unsaved: false, layouts: 0,
    foreign: [], refused: [],
  };

  // Work in flight (layouts, checks), which Build waits for.
  function track(promise) {
    state.inFlight.add(promise);
    promise.finally(() => state.inFlight.delete(promise)).catch(() => {});
    return promise;
  }
  async function settled() {
    while (state.inFlight.size) await Promise.allSettled([...state.inFlight]);
  }

  // Runs `fn` once typing pauses; flush() runs a pending call at once.
  function debounce(fn, ms) {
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

  function showSource(bytes, note) {
    state.source = bytes;
    state.foreign = [];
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
    // A return that no line feed follows ends no line for VelmoDB, but the
    // text area shows one there and would make it a line feed at the first
    // edit: such a source stays as it is until the author converts it.
    const lone = loneReturns(bytes);
    $('convert-returns').hidden = lone === 0;
    if (lone > 0) {
      source.readOnly = true;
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
    const bytes = state.source;
    const out = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; ++i) out[i] = bytes[i] === 13 && bytes[i + 1] !== 10 ? 10 : bytes[i];
    withdraw();
    state.origin = 'own';
    showSource(out, '');
    track(refresh());
    saveSoon();
  });

  // Phrases to source: VelmoLayout, its refusals beside the lines.
  // `restoring`: the page has just opened with the kept work, whose source
  // is as the author left it.
  async function layOut(restoring = false) {
    const phrases = $('phrases').value;
    const errors = $('phrase-errors');
    const generation = ++state.layouts;
    if (phrases.trim() === '') {
      state.refused = [];
      errors.replaceChildren();
      $('phrases').setAttribute('aria-invalid', 'false');
      // Clearing the phrases removes exactly their puzzles.
      if (state.origin === 'phrases') {
        showSource(new Uint8Array(0), '');
        await refresh();
      } else {
        askToReplace(null);
      }
      return;
    }
    const r = await velmo.run('VelmoLayout', ['phrases.txt'], { 'phrases.txt': encoder.encode(phrases) });
    if (generation !== state.layouts) return;
    state.refused = lines(r.stderr);
    showRefused();
    const refused = state.refused;
    $('phrases').setAttribute('aria-invalid', refused.length > 0 ? 'true' : 'false');
    if (state.origin !== 'phrases' && state.source.length > 0 && !same(state.source, r.stdout)) {
      if (!restoring) askToReplace(r.stdout);
      return;
    }
    state.origin = 'phrases';
    showSource(r.stdout, '');
    await refresh();
  }

  // The line the author is still typing: the caret at its end, in the
  // phrase box. Its refusal waits until the caret leaves it, so that it is
  // not announced at every pause.
  function lineBeingTyped() {
    const area = $('phrases');
    if (document.activeElement !== area || area.selectionStart !== area.selectionEnd) return 0;
    const at = area.selectionStart;
    const text = area.value;
    if (at < text.length && text[at] !== '\n') return 0;
    return text.slice(0, at).split('\n').length;
  }

  // The first refusals, as many as the diagnostics, and how many there are.
  function showRefused() {
    const errors = $('phrase-errors');
    const refused = state.refused;
    const typing = lineBeingTyped();
    const shown = refused.filter((line) => {
      const m = /^phrases\.txt:(\d+): error: /.exec(line);
      return !(m && Number(m[1]) === typing);
    });
    errors.replaceChildren(...shown.slice(0, kDiagnosticsMax).map((line) => {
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
    rove(errors);
    if (refused.length > kDiagnosticsMax) {
      const li = document.createElement('li');
      li.className = 'error';
      li.textContent = `${refused.length} lines refused; the first ${kDiagnosticsMax} are listed.`;
      errors.append(li);
    }
  }
  // Once the caret leaves the line, or the box, what was held back is shown.
  let typedLine = 0;
  const caretMoved = () => {
    const now = lineBeingTyped();
    if (now !== typedLine) {
      typedLine = now;
      if (state.refused.length) showRefused();
    }
  };
  for (const event of ['keyup', 'click', 'blur']) $('phrases').addEventListener(event, caretMoved);

  function same(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // The phrases changed while the source is the author's own: their layout
  // waits until the author chooses; keeping the source keeps everything.
  function askToReplace(laid) {
    state.laid = laid;
    $('replace-ask').hidden = laid === null;
  }
  $('replace-source').addEventListener('click', () => {
    const laid = state.laid;
    askToReplace(null);
    if (!laid) return;
    state.origin = 'phrases';
    withdraw();
    showSource(laid, '');
    track(refresh());
    saveSoon();
  });
  $('keep-source').addEventListener('click', () => askToReplace(null));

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
    // A character typed here that the handheld lacks: what the programs
    // read in its place, at its line and column, first.
    const typed = state.foreign.map(({ line, column, ch, bytes }) =>
      `source.vdb:${line}:${column}: error: '${ch}' (U+${ch.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}) ` +
      `has no cell on the handheld, which shows Windows-1252 characters only: VelmoDB reads the ${bytes.length} ` +
      `bytes ${cp1252.decode(bytes)} in its place`);
    const all = [...typed, ...lines(check.stdout)];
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
    rove(list);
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

  // What a build gave is withdrawn the moment an input changes: a download
  // always holds what the page shows.
  function withdraw() {
    $('summary').textContent = '';
    const link = $('download');
    if (link.href) URL.revokeObjectURL(link.href);
    link.removeAttribute('href');
    link.hidden = true;
  }

  // The file name as browsers save it: no path separators or characters
  // Windows refuses, and short enough for any file system once the
  // extension is on (a longer name is silently not saved).
  function fileStem() {
    const kStemMax = 120;
    const clean = $('filename').value.trim().replace(/[\/\\:*?"<>|\x00-\x1F]/g, '_').replace(/^\.+/, '');
    const chars = [...(clean || 'puzzles')];
    return { name: chars.slice(0, kStemMax).join(''), shortened: chars.length > kStemMax };
  }

  async function build() {
    if (state.building) return;
    const button = $('build');
    state.building = true;
    button.disabled = true;
    button.setAttribute('aria-busy', 'true');
    button.textContent = 'Building\u2026';
    withdraw();
    try {
      // Build what is on screen: typing not yet laid out or checked first.
      layOutSoon.flush();
      editSoon.flush();
      await settled();
      const { name, shortened } = fileStem();
      const file = `${name}.pdb`;
      const r = await velmo.run('VelmoDB', ['source.vdb', file, $('description').value], { 'source.vdb': state.source });
      const out = utf8.decode(r.stdout);
      // VelmoDB's own words after its banner.
      const banner = out.lastIndexOf('=====\n');
      let summary = (banner < 0 ? out : out.slice(banner + 6)).trim();
      const bytes = r.status <= 1 ? r.files[file] : undefined;
      const stopped = /on line (\d+)!/.exec(out);
      if (r.status === 1) {
        summary += `\n\nVelmoDB stopped at ${stopped ? `line ${stopped[1]}` : 'an error'}: the database holds only ` +
          'the puzzles before it. Fix the problem listed under Problems and build again for the whole pack.';
      }
      if (shortened) summary += `\n\nThe file name is shortened to ${name.length} characters, which every browser saves.`;
      $('summary').textContent = summary;
      const link = $('download');
      if (bytes) {
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.download = file;
        link.textContent = r.status === 0 ? `Download ${file} (${bytes.length} bytes)`
          : `Download ${file}: partial, only the puzzles before line ${stopped ? stopped[1] : '?'} (${bytes.length} bytes)`;
        link.hidden = false;
      }
    } finally {
      state.building = false;
      button.disabled = false;
      button.removeAttribute('aria-busy');
      button.textContent = 'Build';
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

  // A file that is not text: a photo, an archive, random bytes. Text may
  // hold a stray NUL or control byte (VelmoCheck tells of them); these have
  // many. UTF-16 text is text, for VelmoLayout to say how to save it.
  function notText(bytes) {
    if ((bytes[0] === 0xFF && bytes[1] === 0xFE) || (bytes[0] === 0xFE && bytes[1] === 0xFF)) return false;
    let controls = 0;
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b < 0x20 && b !== 0x09 && b !== 0x0A && b !== 0x0D && b !== 0x0C && b !== 0x1A) ++controls;
    }
    return controls > 16 + bytes.length / 1000;
  }

  const kFileMax = 64 * 1024 * 1024;

  // VelmoDump's first line names the database, escaped as \xHH and \\.
  function dumpedName(source) {
    const first = cp1252.decode(source.subarray(0, Math.max(0, source.indexOf(10))));
    const m = /^\/\/ VelmoDump of "(.*)": \d+ puzzles$/.exec(first);
    return m ? m[1].replace(/\\(\\|x([0-9A-F]{2}))/g, (_, e, hex) => (hex ? String.fromCharCode(parseInt(hex, 16)) : '\\')) : null;
  }

  async function open(file) {
    const message = $('open-message');
    const refuse = (text) => {
      message.textContent = text;
      message.className = 'error';
    };
    // Nothing the author has is touched until the file is taken.
    if (file.size > kFileMax) {
      refuse(`${file.name} is not opened: it has ${(file.size / 1048576).toFixed(0)} MB, and the page takes files ` +
        'of up to 64 MB. Convert it with VelmoDB on the command line.');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const base = file.name.replace(/\.[^.]*$/, '') || 'puzzles';
    if (/\.pdb$/i.test(file.name)) {
      const r = await velmo.run('VelmoDump', [file.name], { [file.name]: bytes });
      const said = cp1252.decode(r.stderr).trim();
      if (r.status !== 0) {
        refuse(said || `VelmoDump could not read ${file.name}.`);
        return;
      }
      withdraw();
      askToReplace(null);
      $('filename').value = base;
      // The description comes back, so that building it again gives the same file.
      const name = dumpedName(r.stdout);
      if (name) $('description').value = name;
      describeDescription();
      message.textContent = said ? `Opened ${file.name}. ${said}` : `Opened ${file.name}: ${cp1252.decode(r.stdout).split('\n')[0]}`;
      message.className = said ? 'warning' : '';
      state.origin = 'own';
      showSource(r.stdout);
    } else {
      if (notText(bytes)) {
        refuse(`${file.name} is not opened: it is not a text file. Open a puzzle source (.vdb), phrases (.txt) ` +
          'or a database (.pdb).');
        return;
      }
      const as = $('open-as').value;
      const text = utf8.decode(bytes);
      if (as === 'phrases' || (as === 'auto' && looksLikePhrases(text))) {
        // Phrases are UTF-8: VelmoLayout reads the file's own bytes and says
        // what is wrong with them, before the text area could mend them.
        let strict = null;
        try {
          strict = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
        } catch (e) {
          const r = await velmo.run('VelmoLayout', [file.name], { [file.name]: bytes });
          const said = lines(r.stderr);
          refuse(`${file.name} is not opened as phrases: ${said.slice(0, 3).join(' ')}` +
            (said.length > 3 ? ` (and ${said.length - 3} more lines)` : ''));
          return;
        }
        withdraw();
        askToReplace(null);
        $('filename').value = base;
        $('phrase-errors').replaceChildren();
        $('phrases').value = strict;
        message.textContent = `Opened ${file.name} as phrases.`;
        message.className = '';
        // Their puzzles join as typed ones do: an own source is not replaced unasked.
        await layOut();
        saveSoon();
        return;
      }
      withdraw();
      askToReplace(null);
      $('filename').value = base;
      message.textContent = `Opened ${file.name} as puzzle source.`;
      message.className = '';
      state.origin = 'own';
      showSource(bytes);
    }
    saveSoon();
    await refresh();
  }

  const layOutSoon = debounce(layOut, 300);
  const editSoon = debounce(() => {
    state.foreign = [];
    state.source = toCp1252($('source').value, state.foreign);
    state.origin = 'own';
    $('source-note').textContent = '';
    return refresh();
  }, 300);
  $('phrases').addEventListener('input', () => { withdraw(); layOutSoon(); saveSoon(); });
  $('source').addEventListener('input', () => { withdraw(); editSoon(); saveSoon(); });
  for (const id of ['description', 'filename']) {
    $(id).addEventListener('input', () => { withdraw(); saveSoon(); });
  }

  // The description's rule as it is typed: 1 to 31 characters of the
  // handheld's set. VelmoDB's own message is the one a build shows.
  function describeDescription() {
    const chars = [...$('description').value];
    const lacking = chars.find((ch) => cp1252Byte(ch) === undefined);
    const note = $('description-note');
    let text;
    if (chars.length === 0) text = 'Empty: the handheld needs a name of 1 to 31 characters.';
    else if (lacking) text = `'${lacking}' is not in the handheld's character set (Windows-1252): write another character.`;
    else if (chars.length > 31) text = `${chars.length} characters: at most 31 fit the handheld's name.`;
    else text = `${chars.length} of 31 characters.`;
    note.textContent = text;
    note.className = chars.length === 0 || lacking || chars.length > 31 ? 'error' : '';
  }
  $('description').addEventListener('input', describeDescription);
  $('build').addEventListener('click', build);
  $('open').addEventListener('change', (e) => { if (e.target.files[0]) track(open(e.target.files[0])); });

  // The author's text as files: phrases in UTF-8, the source as VelmoDB reads it.
  function offer(bytes, name, type) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type }));
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }
  $('save-phrases').addEventListener('click', () =>
    offer(encoder.encode($('phrases').value), `${fileStem().name}.txt`, 'text/plain;charset=utf-8'));
  $('save-source').addEventListener('click', async () => {
    editSoon.flush();
    await settled();
    offer(state.source, `${fileStem().name}.vdb`, 'application/octet-stream');
  });

  // The work is kept in this browser as it changes and comes back when the
  // page opens again: after a reload, Back, or a closed tab.
  const kStore = 'velmodb.work.1';
  const toLatin1 = (bytes) => {
    let text = '';
    for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
    return text;
  };
  const fromLatin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
  // Beyond this, storing would take the page longer than a moment and
  // the browser's storage is full anyway: the author is told at once.
  const kKeptMax = 4 * 1024 * 1024;
  function save() {
    if (state.source.length > kKeptMax) {
      state.unsaved = true;
      $('start-afresh').hidden = false;
      $('work-note').textContent = 'This source is too large for the browser to keep: use Save phrases and ' +
        'Save source before you leave the page.';
      return;
    }
    const work = {
      phrases: $('phrases').value, source: toLatin1(state.source), origin: state.origin,
      description: $('description').value, filename: $('filename').value,
    };
    $('start-afresh').hidden = work.phrases === '' && state.source.length === 0;
    try {
      localStorage.setItem(kStore, JSON.stringify(work));
      if (state.unsaved) $('work-note').textContent = 'Your work is kept in this browser again.';
      state.unsaved = false;
    } catch (e) {
      state.unsaved = true;
      $('work-note').textContent = 'This browser did not keep your latest changes (its storage is full or ' +
        'refused): use Save phrases and Save source before you leave the page.';
    }
  }
  const saveSoon = debounce(save, 300);
  window.addEventListener('pagehide', () => saveSoon.flush());
  window.addEventListener('beforeunload', (e) => {
    saveSoon.flush();
    if (state.unsaved) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  let cleared = null;
  $('start-afresh').addEventListener('click', () => {
    cleared = localStorage.getItem(kStore);
    localStorage.removeItem(kStore);
    withdraw();
    askToReplace(null);
    $('phrases').value = '';
    $('phrase-errors').replaceChildren();
    $('description').value = 'My puzzles';
    describeDescription();
    $('filename').value = 'puzzles';
    state.origin = 'phrases';
    showSource(new Uint8Array(0), '');
    track(refresh());
    $('start-afresh').hidden = true;
    $('bring-back').hidden = cleared === null;
    state.unsaved = false;
    $('work-note').textContent = 'Started afresh.';
  });
  $('bring-back').addEventListener('click', () => {
    if (cleared !== null) localStorage.setItem(kStore, cleared);
    cleared = null;
    $('bring-back').hidden = true;
    track(restore());
  });

  async function restore() {
    let work = null;
    try {
      work = JSON.parse(localStorage.getItem(kStore) || 'null');
    } catch (e) {
      work = null;
    }
    if (!work || (!work.phrases && !work.source)) return;
    $('phrases').value = work.phrases || '';
    $('description').value = work.description ?? 'My puzzles';
    $('filename').value = work.filename ?? 'puzzles';
    state.origin = work.origin === 'own' ? 'own' : 'phrases';
    showSource(fromLatin1(work.source || ''), '');
    $('work-note').textContent = 'Your work from last time is back, as this browser kept it.';
    $('start-afresh').hidden = false;
    // The phrases' refusals again; an own source stays as it was.
    if ($('phrases').value.trim() !== '') await layOut(true);
    if (state.origin === 'own' || $('phrases').value.trim() === '') await refresh();
  }
  $('start-afresh').hidden = true;
  // Paging keeps the focus on a control: at either end, on the other button.
  $('boards-previous').addEventListener('click', () => {
    --state.page;
    drawBoards();
    if ($('boards-previous').disabled) $('boards-next').focus();
  });
  $('boards-next').addEventListener('click', () => {
    ++state.page;
    drawBoards();
    if ($('boards-next').disabled) $('boards-previous').focus();
  });

  // A list of diagnostics is one Tab stop: the arrow keys, Home and End move
  // within it.
  function rove(list) {
    const buttons = [...list.querySelectorAll('button')];
    buttons.forEach((b, i) => { b.tabIndex = i === 0 ? 0 : -1; });
  }
  for (const id of ['diagnostics', 'phrase-errors']) {
    $(id).addEventListener('keydown', (e) => {
      const buttons = [...$(id).querySelectorAll('button')];
      const at = buttons.indexOf(document.activeElement);
      if (at < 0) return;
      const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: buttons.length - 1 }[e.key];
      if (to === undefined || to < 0 || to >= buttons.length) return;
      e.preventDefault();
      buttons[at].tabIndex = -1;
      buttons[to].tabIndex = 0;
      buttons[to].focus();
    });
  }
  // A dropped file is opened; dragged text still drops into a text area.
  const carriesFiles = (e) => [...(e.dataTransfer?.types || [])].includes('Files');
  document.addEventListener('dragover', (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    document.body.classList.remove('dragging');
    if (!carriesFiles(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files[0]) track(open(e.dataTransfer.files[0]));
  });
  drawBoards();
  describeDescription();
  track(restore().then(describeDescription));
})();
