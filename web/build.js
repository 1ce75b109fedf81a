// The database: its description's rule as it is typed, Build, and the
// download of what it gave, withdrawn the moment an input changes.
import { $ } from './dom.js';
import { utf8, cp1252Byte } from './text.js';
import { velmo } from './velmo.js';
import { same, settled } from './tasks.js';
import { work, on, flush } from './work.js';
import { stem } from './names.js';
// `generation` counts the changes to what is shown: a build whose count has
// moved on when its result arrives built something no longer shown.
// `opened`: the description of an opened database, exactly, and as the
// field shows it (a field of one line drops line breaks).
const build = { running: false, generation: 0, opened: null };

// A download always holds what the page shows.
export function withdraw() {
  ++build.generation;
  $('summary').textContent = '';
  const link = $('download');
  if (link.href) URL.revokeObjectURL(link.href);
  link.removeAttribute('href');
  link.hidden = true;
}

async function run() {
  if (build.running) return;
  const button = $('build');
  build.running = true;
  // Not disabled, which would drop the focus to the page.
  button.setAttribute('aria-disabled', 'true');
  button.setAttribute('aria-busy', 'true');
  button.textContent = 'Building\u2026';
  withdraw();
  try {
    // Build what is on screen: typing not yet laid out or checked first,
    // whose layout and check change the work as they come in.
    flush();
    await settled();
    const generation = build.generation;
    const shown = () => [$('phrases').value, $('source').value, $('description').value, $('filename').value];
    const before = shown();
    const built = work.source;
    const { name, shortened, note } = stem();
    const file = `${name}.pdb`;
    const r = await velmo.run('VelmoDB', ['source.vdb', file, description()], { 'source.vdb': built });
    if (generation !== build.generation || built !== work.source || !same(before, shown())) {
      // The work changed while VelmoDB ran: what it built is not shown.
      if (generation === build.generation) withdraw();
      $('summary').textContent = 'The work changed while VelmoDB built it, so that database is not offered. ' +
        'Build again for what is shown now.';
      return;
    }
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
    if (shortened) summary += `\n\nThe file name is shortened. ${note}`;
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
    build.running = false;
    button.removeAttribute('aria-disabled');
    button.removeAttribute('aria-busy');
    button.textContent = 'Build';
  }
}

// The description's rule as it is typed: 1 to 31 characters of the
// handheld's set. VelmoDB's own message is the one a build shows.
function describe() {
  const chars = [...description()];
  const lacking = chars.find((ch) => cp1252Byte(ch) === undefined);
  const note = $('description-note');
  let text;
  if (chars.length === 0) text = 'Empty: the handheld needs a name of 1 to 31 characters.';
  else if (lacking) text = `'${lacking}' is not in the handheld's character set (Windows-1252): write another character.`;
  else if (chars.length > 31) text = `${chars.length} characters: at most 31 fit the handheld's name.`;
  else text = `${chars.length} of 31 characters.`;
  if (build.opened && $('description').value === build.opened.shown) {
    text += ' It holds a line break, which this field cannot show: it is built as the database had it ' +
      'unless you edit it.';
  }
  note.textContent = text;
  note.className = chars.length === 0 || lacking || chars.length > 31 ? 'error' : '';
}

// The description VelmoDB is given: an opened database's own while the
// field shows it unedited.
function description() {
  const field = $('description').value;
  return build.opened && field === build.opened.shown ? build.opened.exact : field;
}
function setDescription(text) {
  const field = $('description');
  field.value = text;
  build.opened = field.value === text ? null : { exact: text, shown: field.value };
  describe();
}

$('build').addEventListener('click', run);

// A download always holds what the page shows: any change withdraws it.
on('show', (next, how) => {
  if (!how.derived) withdraw();
  if ('description' in next) setDescription(next.description);
});
on('edit', (field) => {
  withdraw();
  if (field === 'description') describe();
});
describe();
