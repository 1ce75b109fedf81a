// Files: opened by the picker or a drop, and the author's text and the
// database given as downloads under a name every file system takes.
import { $ } from './dom.js';
import { charset } from './core.js';
import { cp1252, utf8, encoder, lines } from './text.js';
import { velmo } from './velmo.js';
import { same, settled, track } from './tasks.js';
import { work, replace, flush } from './work.js';
import { stem } from './names.js';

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

// VelmoDump's first line names the database, escaped as \xHH and \\: the
// name's bytes as the characters VelmoDB reads them as.
function dumpedName(source) {
  const first = cp1252.decode(source.subarray(0, Math.max(0, source.indexOf(10))));
  const m = /^\/\/ VelmoDump of "(.*)": \d+ puzzles$/.exec(first);
  return m ? m[1].replace(/\\(\\|x([0-9A-F]{2}))/g,
    (_, e, hex) => (hex ? String.fromCharCode(charset[parseInt(hex, 16)]) : '\\')) : null;
}

// A text file's first 64 KB, to the end of a line: enough to tell phrases
// from a source without decoding megabytes.
function sniffed(bytes) {
  const head = bytes.subarray(0, 1 << 16);
  const end = head.length < bytes.length ? head.lastIndexOf(10) + 1 : head.length;
  return utf8.decode(head.subarray(0, end || head.length));
}

// The file opened, and the others of a drop named as not opened.
async function open(file, others = []) {
  const message = $('open-message');
  const unopened = others.length === 0 ? '' : ` Not opened: ${others.map((f) => f.name).join(', ')}. ` +
    'The page opens one file at a time: open or drop each of them on its own.';
  const say = (text, kind = '') => {
    message.textContent = text + unopened;
    message.className = kind || (unopened ? 'warning' : '');
  };
  const refuse = (text) => say(text, 'error');
  // Nothing the author has is touched until the file is taken.
  if (file.size > kFileMax) {
    refuse(`${file.name} is not opened: it has ${(file.size / 1048576).toFixed(0)} MB, and the page takes files ` +
      'of up to 64 MB. Convert it with VelmoDB on the command line.');
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    refuse(`${file.name} is not opened: the browser could not read it (${e.message || e.name}). ` +
      'It may have been moved, or be a folder or a file you may not read.');
    return;
  }
  const base = file.name.replace(/\.[^.]*$/, '') || 'puzzles';
  if (/\.pdb$/i.test(file.name)) {
    const r = await velmo.run('VelmoDump', [file.name], { [file.name]: bytes });
    const said = cp1252.decode(r.stderr).trim();
    if (r.status !== 0) {
      refuse(said || `VelmoDump could not read ${file.name}.`);
      return;
    }
    // The description comes back, so that building it again gives the same file.
    const name = dumpedName(r.stdout);
    const { kept, shown } = replace({ source: r.stdout, origin: 'own', filename: base,
      ...(name ? { description: name } : {}) }, ['source', 'origin', 'filename', 'description']);
    say((said ? `Opened ${file.name}. ${said}` : `Opened ${file.name}: ${cp1252.decode(r.stdout).split('\n')[0]}`) +
      (kept ? kReplaced : ''), said ? 'warning' : '');
    await shown;
  } else {
    if (notText(bytes)) {
      refuse(`${file.name} is not opened: it is not a text file. Open a puzzle source (.vdb), phrases (.txt) ` +
        'or a database (.pdb).');
      return;
    }
    const as = $('open-as').value;
    if (as === 'phrases' || (as === 'auto' && looksLikePhrases(sniffed(bytes)))) {
      // VelmoLayout reads the file's own bytes; the phrase box holds text,
      // mends invalid UTF-8 and makes every line end a line feed. A file the
      // box would not give back as VelmoLayout reads it is refused, with
      // VelmoLayout's words on its bytes.
      const box = document.createElement('textarea');
      box.value = new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
      const held = encoder.encode(box.value);
      if (!same(held, bytes)) {
        const [own, boxed] = await Promise.all([
          velmo.run('VelmoLayout', [file.name], { [file.name]: bytes }),
          velmo.run('VelmoLayout', [file.name], { [file.name]: held }),
        ]);
        if (!same(own.stdout, boxed.stdout) || !same(own.stderr, boxed.stderr)) {
          const said = lines(own.stderr);
          refuse(`${file.name} is not opened as phrases: ` + (said.length === 0
            ? 'VelmoLayout reads its line ends otherwise than the phrase box would keep them. Save it with line ' +
              'feeds or CR LF, or open it as a puzzle source.'
            : said.slice(0, 3).join(' ') + (said.length > 3 ? ` (and ${said.length - 3} more lines)` : '')));
          return;
        }
      }
      // Their puzzles join as typed ones do: an own source is not replaced unasked.
      const { kept, shown } = replace({ phrases: box.value, filename: base });
      say(`Opened ${file.name} as phrases.${kept ? kReplaced : ''}`);
      await shown;
      return;
    }
    const { kept, shown } = replace({ source: bytes, origin: 'own', filename: base });
    say(`Opened ${file.name} as puzzle source.${kept ? kReplaced : ''}`);
    await shown;
  }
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
  offer(encoder.encode($('phrases').value), `${stem('.txt').name}.txt`, 'text/plain;charset=utf-8'));
$('save-source').addEventListener('click', async () => {
  flush();
  await settled();
  offer(work.source, `${stem('.vdb').name}.vdb`, 'application/octet-stream');
});

$('open').addEventListener('change', (e) => { if (e.target.files[0]) track(open(e.target.files[0])); });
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
  const [first, ...others] = e.dataTransfer.files;
  if (first) track(open(first, others));
});

