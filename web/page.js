// The page's glue: it hands text and files to the programs, which run in a
// Web Worker exactly as on a command line, and shows what they give back.
// Every rule (layout, checks, the database) is the programs' own. Each
// part of the page is a file of its own; this one ties the inputs to them.
const { $ } = page;

// Any input withdraws what a build gave, and is kept.
$('phrases').addEventListener('input', () => { page.build.withdraw(); page.phrases.layOutSoon(); page.kept.saveSoon(); });
// What is typed into the source is the author's own at once: clearing the
// phrases meanwhile does not clear it.
$('source').addEventListener('input', () => {
  page.work.origin = 'own';
  page.build.withdraw();
  page.source.editSoon();
  page.kept.saveSoon();
});
for (const id of ['description', 'filename']) {
  $(id).addEventListener('input', () => { page.build.withdraw(); page.kept.saveSoon(); });
}

$('start-afresh').hidden = true;
page.boards.draw();
page.build.describe();
page.track(page.kept.restore().then(page.build.describe));
