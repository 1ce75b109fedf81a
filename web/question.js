// The phrases changed while the source is the author's own: their layout
// waits until the author chooses; keeping the source keeps everything.
const { $, work } = page;
const question = { laid: null };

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
  ask(null);
  if (!laid) return;
  work.origin = 'phrases';
  page.build.withdraw();
  page.source.show(laid, '');
  page.track(page.source.refresh());
  page.kept.saveSoon();
});
$('keep-source').addEventListener('click', () => ask(null));

page.question = { ask };
