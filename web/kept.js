// Kept work: the author's work is kept in this browser as it changes and
// comes back when the page opens again, after a reload, Back, or a closed
// tab.
const { $, work } = page;
const kStore = 'velmodb.work.1';
const kept = { unsaved: false, cleared: null };

const toLatin1 = (bytes) => {
  let text = '';
  for (let at = 0; at < bytes.length; at += 8192) text += String.fromCharCode(...bytes.subarray(at, at + 8192));
  return text;
};
const fromLatin1 = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

// Beyond this, storing would take the page longer than a moment and the
// browser's storage is full anyway: the author is told at once.
const kKeptMax = 4 * 1024 * 1024;
function save() {
  if (work.source.length > kKeptMax) {
    kept.unsaved = true;
    $('start-afresh').hidden = false;
    $('work-note').textContent = 'This source is too large for the browser to keep: use Save phrases and ' +
      'Save source before you leave the page.';
    return;
  }
  const stored = {
    phrases: $('phrases').value, source: toLatin1(work.source), origin: work.origin,
    description: $('description').value, filename: $('filename').value,
  };
  $('start-afresh').hidden = stored.phrases === '' && work.source.length === 0;
  try {
    localStorage.setItem(kStore, JSON.stringify(stored));
    if (kept.unsaved) $('work-note').textContent = 'Your work is kept in this browser again.';
    kept.unsaved = false;
  } catch (e) {
    kept.unsaved = true;
    $('work-note').textContent = 'This browser did not keep your latest changes (its storage is full or ' +
      'refused): use Save phrases and Save source before you leave the page.';
  }
}
const saveSoon = page.debounce(save, 300);
window.addEventListener('pagehide', () => saveSoon.flush());
window.addEventListener('beforeunload', (e) => {
  saveSoon.flush();
  if (kept.unsaved) {
    e.preventDefault();
    e.returnValue = '';
  }
});

$('start-afresh').addEventListener('click', () => {
  kept.cleared = localStorage.getItem(kStore);
  localStorage.removeItem(kStore);
  page.build.withdraw();
  page.question.ask(null);
  page.phrases.put('');
  $('description').value = 'My puzzles';
  page.build.describe();
  $('filename').value = 'puzzles';
  work.origin = 'phrases';
  page.source.show(new Uint8Array(0), '');
  page.track(page.source.refresh());
  $('start-afresh').hidden = true;
  $('bring-back').hidden = kept.cleared === null;
  // The focus stays on a control, not on the page, as the button goes.
  ($('bring-back').hidden ? $('phrases') : $('bring-back')).focus();
  kept.unsaved = false;
  $('work-note').textContent = 'Started afresh.';
});
$('bring-back').addEventListener('click', () => {
  if (kept.cleared !== null) localStorage.setItem(kStore, kept.cleared);
  kept.cleared = null;
  $('bring-back').hidden = true;
  $('phrases').focus();
  page.track(restore());
});

async function restore() {
  let stored = null;
  try {
    stored = JSON.parse(localStorage.getItem(kStore) || 'null');
  } catch (e) {
    stored = null;
  }
  if (!stored || (!stored.phrases && !stored.source)) return;
  $('phrases').value = stored.phrases || '';
  $('description').value = stored.description ?? 'My puzzles';
  $('filename').value = stored.filename ?? 'puzzles';
  work.origin = stored.origin === 'own' ? 'own' : 'phrases';
  page.source.show(fromLatin1(stored.source || ''), '');
  $('work-note').textContent = 'Your work from last time is back, as this browser kept it.';
  $('start-afresh').hidden = false;
  // The phrases' refusals again; an own source stays as it was.
  if ($('phrases').value.trim() !== '') await page.phrases.layOut(true);
  if (work.origin === 'own' || $('phrases').value.trim() === '') await page.source.refresh();
}

page.kept = { saveSoon, restore };
