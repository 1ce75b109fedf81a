// The phrases changed while the source is the author's own: their layout
// waits until the author chooses; keeping the source keeps everything.
const { $, work } = page;
const question = { laid: null };

function ask(laid) {
  question.laid = laid;
  $('replace-ask').hidden = laid === null;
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
