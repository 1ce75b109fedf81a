// The question. The phrases changed while the source is the author's own:
// their layout waits until the author chooses, and keeping the source keeps
// everything. Replacing it keeps what it replaced, for "Bring back what was
// replaced" or Ctrl+Z in the box.
import { $ } from './dom.js';
import { on, replace, keepSoon } from './work.js';

const question = { laid: null };

// The question is said where the author types, in a live region that a
// screen reader reads out as it changes; answered, the focus goes back to
// the phrases rather than to the page.
export function ask(laid) {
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
  replace({ source: laid, origin: 'phrases' }, ['source', 'origin']);
  $('work-note').textContent = 'The source is replaced with the phrases\' puzzles.';
});
$('keep-source').addEventListener('click', () => {
  ask(null);
  keepSoon();
});

// Whatever replaces the work answers the question.
on('show', () => ask(null));
on('asking', () => question.laid !== null);
