// The page's glue: it hands text and files to the programs, which run in a
// Web Worker exactly as on a command line, and shows what they give back.
// Every rule (layout, checks, the database) is the programs' own. The work
// is owned by work.js; each part of the page is a module of its own, which
// shows the work and acts on its changes. This one ties the inputs to it.
import { $ } from './dom.js';
import { track } from './tasks.js';
import { edited } from './work.js';
import { draw } from './boards.js';
import { restore } from './kept.js';
import './phrases.js';
import './source.js';
import './build.js';
import './files.js';
import './lists.js';

// Any input withdraws what a build gave, and is kept.
for (const field of ['phrases', 'source', 'description', 'filename']) {
  $(field).addEventListener('input', () => edited(field));
}

$('start-afresh').hidden = true;
draw();
track(restore());
