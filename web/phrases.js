// Phrases to source: VelmoLayout, its refusals beside the lines.
import { $ } from './dom.js';
import { encoder, lines } from './text.js';
import { rove, placeCursor, kMax } from './lists.js';
import { velmo } from './velmo.js';
import { debounce, same } from './tasks.js';
import { work, on, replace } from './work.js';
import { ask } from './question.js';

// `listed`: what the list of refusals shows, which is redrawn only when
// that changes; `laid`: the text last laid out.
const phrases = { layouts: 0, refused: [], listed: '', laid: '' };

// `restoring`: the page has just opened with the kept work, whose source
// is as the author left it.
async function layOut(restoring = false) {
  const text = $('phrases').value;
  const generation = ++phrases.layouts;
  if (text.trim() === '') {
    phrases.laid = text;
    phrases.refused = [];
    $('phrase-errors').replaceChildren();
    phrases.listed = '';
    $('phrases').setAttribute('aria-invalid', 'false');
    // Clearing the phrases removes exactly their puzzles.
    if (work.origin === 'phrases') await replace({ source: new Uint8Array(0) }, [], { derived: true }).shown;
    else ask(null);
    return;
  }
  const r = await velmo.run('VelmoLayout', ['phrases.txt'], { 'phrases.txt': encoder.encode(text) });
  if (generation !== phrases.layouts) return;
  phrases.laid = text;
  phrases.refused = lines(r.stderr);
  showRefused();
  $('phrases').setAttribute('aria-invalid', phrases.refused.length > 0 ? 'true' : 'false');
  if (work.origin !== 'phrases' && work.source.length > 0 && !same(work.source, r.stdout)) {
    if (!restoring) ask(r.stdout);
    return;
  }
  // The phrases' own source: no replacement of the author's.
  await replace({ source: r.stdout, origin: 'phrases' }, [], { derived: true }).shown;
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
  // Counted in place: a copy of megabytes split at every keystroke would cost the typing.
  let line = 1;
  for (let i = text.indexOf('\n'); i >= 0 && i < at; i = text.indexOf('\n', i + 1)) ++line;
  return line;
}

// The first refusals, as many as the diagnostics, and how many there are.
function showRefused() {
  const errors = $('phrase-errors');
  const refused = phrases.refused;
  const typing = lineBeingTyped();
  const shown = refused.filter((line) => {
    const m = /^phrases\.txt:(\d+): error: /.exec(line);
    return !(m && Number(m[1]) === typing);
  });
  const listed = `${refused.length}\n${shown.slice(0, kMax).join('\n')}`;
  if (listed === phrases.listed) return;
  phrases.listed = listed;
  // A redraw keeps the focus on the refusal that had it.
  const focused = errors.contains(document.activeElement) ? document.activeElement.dataset.line : undefined;
  errors.replaceChildren(...shown.slice(0, kMax).map((line) => {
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
  const again = focused === undefined ? null
    : [...errors.querySelectorAll('button')].find((b) => b.dataset.line === focused) || errors.querySelector('button');
  if (again) {
    for (const b of errors.querySelectorAll('button')) b.tabIndex = b === again ? 0 : -1;
    again.focus();
  }
  if (refused.length > kMax) {
    const li = document.createElement('li');
    li.className = 'error';
    li.textContent = `${refused.length} lines refused; the first ${kMax} are listed.`;
    errors.append(li);
  }
}
// Once the caret leaves the line, or the box, what was held back is shown.
let typedLine = 0;
const caretMoved = () => {
  const now = lineBeingTyped();
  if (now !== typedLine) {
    typedLine = now;
    if (phrases.refused.length) showRefused();
  }
};
for (const event of ['keyup', 'click']) $('phrases').addEventListener(event, caretMoved);
// Leaving the box by Tab, the list is redrawn once the focus is on its Tab
// stop, which the redraw then keeps; redrawn at once, it would take the
// focus's target away from under it.
$('phrases').addEventListener('blur', () => setTimeout(caretMoved));

// New phrases put in the box by the page, not typed: their refusals are
// listed afresh by their layout.
on('show', (next) => {
  if (!('phrases' in next)) return;
  $('phrase-errors').replaceChildren();
  phrases.listed = '';
  $('phrases').value = next.phrases;
});
on('follow', (next, how) => ('phrases' in next ? layOut(how.restoring) : null));
const layOutSoon = debounce(layOut, 300);
on('edit', (field) => { if (field === 'phrases') layOutSoon(); });
on('flush', () => layOutSoon.flush());
on('asking', () => $('phrases').value !== phrases.laid);
