// Files: opened by the picker or a drop, and the author's text and the
// database given as downloads under a name every file system takes.
const { $, work } = page;
const { cp1252, utf8, encoder, lines } = page.text;
const kFileMax = 64 * 1024 * 1024;
const kReplaced = ' It replaced your work, which Bring back what was replaced brings back.';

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
    const r = await page.velmo.run('VelmoDump', [file.name], { [file.name]: bytes });
    const said = cp1252.decode(r.stderr).trim();
    if (r.status !== 0) {
      refuse(said || `VelmoDump could not read ${file.name}.`);
      return;
    }
    const kept = page.question.keep(['source', 'origin', 'filename', 'description']);
    page.build.withdraw();
    page.question.ask(null);
    $('filename').value = base;
    // The description comes back, so that building it again gives the same file.
    const name = dumpedName(r.stdout);
    if (name) $('description').value = name;
    page.build.describe();
    message.textContent = (said ? `Opened ${file.name}. ${said}` : `Opened ${file.name}: ${cp1252.decode(r.stdout).split('\n')[0]}`) +
      (kept ? kReplaced : '');
    message.className = said ? 'warning' : '';
    work.origin = 'own';
    page.source.show(r.stdout);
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
        const r = await page.velmo.run('VelmoLayout', [file.name], { [file.name]: bytes });
        const said = lines(r.stderr);
        refuse(`${file.name} is not opened as phrases: ${said.slice(0, 3).join(' ')}` +
          (said.length > 3 ? ` (and ${said.length - 3} more lines)` : ''));
        return;
      }
      const kept = page.question.keep(['phrases', 'filename']);
      page.build.withdraw();
      page.question.ask(null);
      $('filename').value = base;
      page.phrases.put(strict);
      message.textContent = `Opened ${file.name} as phrases.${kept ? kReplaced : ''}`;
      message.className = '';
      // Their puzzles join as typed ones do: an own source is not replaced unasked.
      await page.phrases.layOut();
      page.kept.saveSoon();
      return;
    }
    const kept = page.question.keep(['source', 'origin', 'filename']);
    page.build.withdraw();
    page.question.ask(null);
    $('filename').value = base;
    message.textContent = `Opened ${file.name} as puzzle source.${kept ? kReplaced : ''}`;
    message.className = '';
    work.origin = 'own';
    page.source.show(bytes);
  }
  page.kept.saveSoon();
  await page.source.refresh();
}

// The file name as browsers save it: no path separators or characters
// Windows refuses, and short enough for any file system once the
// extension is on (a longer name is silently not saved).
function stem() {
  const kStemMax = 120;
  const clean = $('filename').value.trim().replace(/[\/\\:*?"<>|\x00-\x1F]/g, '_').replace(/^\.+/, '');
  const chars = [...(clean || 'puzzles')];
  return { name: chars.slice(0, kStemMax).join(''), shortened: chars.length > kStemMax };
}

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
  offer(encoder.encode($('phrases').value), `${stem().name}.txt`, 'text/plain;charset=utf-8'));
$('save-source').addEventListener('click', async () => {
  page.source.editSoon.flush();
  await page.settled();
  offer(work.source, `${stem().name}.vdb`, 'application/octet-stream');
});

$('open').addEventListener('change', (e) => { if (e.target.files[0]) page.track(open(e.target.files[0])); });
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
  if (e.dataTransfer.files[0]) page.track(open(e.dataTransfer.files[0]));
});

page.files = { open, stem };
