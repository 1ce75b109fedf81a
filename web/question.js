// The question and its way back. The phrases changed while the source is
// the author's own: their layout waits until the author chooses, and
// keeping the source keeps everything. Whatever replaces the author's work
// (Replace, a file opened or dropped over it, Start afresh) keeps what it
// replaced in this tab, for "Bring back what was replaced" or Ctrl+Z in the
// box it replaced.
const { $, work } = page;
// `replaced`: what was replaced, the latest last, a few levels deep; each
// with the fields replaced since and the boxes whose text was replaced,
// each until the author edits it (from then on Ctrl+Z is the box's own).
const question = { laid: null, replaced: [] };
const kLevels = 8;
const top = () => question.replaced[question.replaced.length - 1] || null;

// The question is said where the author types, in a live region that a
// screen reader reads out as it changes; answered, the focus goes back to
// the phrases rather than to the page.
function ask(laid) {
  question.laid = laid;
  if (laid === null && $('replace-ask').contains(document.activeElement)) $('phrases').focus();
  $('replace-ask').hidden = laid === null;
  const said = laid === null ? '' : 'This source holds puzzles you opened or edited here, which the phrases do not ' +
    "give: replace it with the phrases' puzzles, or keep it as it is?";
  if ($('replace-said').textContent === said) return;
  $('replace-said').textContent = said;
  if (laid !== null && document.activeElement === $('phrases')) $('replace-ask').scrollIntoView({ block: 'nearest' });
}
$('replace-source').addEventListener('click', () => {
  const laid = question.laid;
  if (!laid) return;
  // Kept while still asked, so that the question comes back with it.
  page.replace({ source: laid, origin: 'phrases' }, ['source', 'origin']);
  $('work-note').textContent = 'The source is replaced with the phrases\' puzzles.';
});
$('keep-source').addEventListener('click', () => { ask(null); page.kept.saveSoon(); });

// Called before the work on screen is replaced, with the fields the action
// replaces; whether there was any work to keep.
const kFields = ['phrases', 'source', 'origin', 'description', 'filename'];
function keep(fields) {
  const now = page.kept.current();
  if (page.kept.empty(now)) return false;
  // What is kept already holds these fields as they are (a phrase file
  // opened, then Replace): it stays, the older of the two.
  const old = top();
  const held = old && fields.every((f) => !old.fields.has(f)) &&
    kFields.every((f) => old.fields.has(f) || old.work[f] === now[f]);
  if (!held) {
    question.replaced.push({ work: now, fields: new Set(), boxes: new Set() });
    if (question.replaced.length > kLevels) question.replaced.shift();
  }
  for (const f of fields) {
    top().fields.add(f);
    if (f === 'phrases' || f === 'source') top().boxes.add(f);
  }
  $('bring-back').hidden = false;
  return true;
}

// The latest of what was replaced comes back, and each click goes one
// further back. What it replaces in turn goes under the oldest, so that
// nothing is lost and the clicks come round to it; Ctrl+Z, which never
// redoes, does not bring it back.
async function bringBack() {
  const back = question.replaced.pop();
  if (!back) return;
  const now = page.kept.current();
  if (!page.kept.empty(now)) question.replaced.unshift({ work: now, fields: new Set(kFields), boxes: new Set() });
  const none = question.replaced.length === 0;
  if (none && document.activeElement === $('bring-back')) $('phrases').focus();
  $('bring-back').hidden = none;
  $('work-note').textContent = 'What was replaced is back.';
  await page.kept.put(back.work);
  page.kept.saveSoon();
}
$('bring-back').addEventListener('click', () => page.track(bringBack()));

for (const box of ['phrases', 'source']) {
  $(box).addEventListener('input', () => { for (const r of question.replaced) r.boxes.delete(box); });
  $(box).addEventListener('keydown', (e) => {
    if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'z' &&
        top() && top().boxes.has(box)) {
      e.preventDefault();
      page.track(bringBack());
    }
  });
}

page.question = { ask, keep, asking: () => question.laid !== null };
