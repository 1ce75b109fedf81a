// The one way the work on screen is replaced: a file opened, Replace, Start
// afresh, Bring back, the returns converted, a fix. What it replaces (the
// `fields` named) is kept for Bring back and Ctrl+Z, the build withdrawn,
// the question cleared, the new work shown, kept soon, and laid out or
// checked. `next` holds the fields that change. Gives whether there was
// work to keep, and `shown`, which settles once the page shows what follows.
//   keep: false  for Bring back and the kept work, which keep what they replace their own way
//   save: false  for the kept work coming back, which is kept already
//   restoring    the phrases come back with their source as the author left it
function replace(next, fields = Object.keys(next), { keep = true, save = true, restoring = false, note = '' } = {}) {
  const { $, work } = page;
  const kept = keep && page.question.keep(fields);
  page.build.withdraw();
  page.question.ask(null);
  if ('filename' in next) page.files.setName(next.filename);
  if ('description' in next) page.build.setDescription(next.description);
  if ('origin' in next) work.origin = next.origin === 'own' ? 'own' : 'phrases';
  if ('phrases' in next) page.phrases.put(next.phrases);
  if ('source' in next) page.source.show(next.source, note);
  if (save) page.kept.saveSoon();
  const shown = (async () => {
    // Phrases laid out again; an own source, or one no phrases give, checked as it is.
    if ('phrases' in next) await page.phrases.layOut(restoring);
    if (!('phrases' in next) || work.origin === 'own' || $('phrases').value.trim() === '') await page.source.refresh();
  })();
  page.track(shown);
  return { kept, shown };
}
page.replace = replace;
