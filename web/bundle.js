// Makes velmodb.html: the page, its style and script inlined, and the Web
// Worker that runs the four programs, with their WebAssembly, inside it.
// A Content-Security-Policy forbids every request: scripts are allowed by
// their hashes, the worker from a blob: URL, WebAssembly to compile.
//   node bundle.js OUT PAGE.html PAGE.css WORKER.js VERSION SCRIPT.js... -- (PROGRAM GLUE.js MODULE.wasm)...
// The page's script is its parts in the order given, each in a block of its
// own, so that its names are its own; a part gives what the others use as
// `page.<part>`, which they call once the page runs.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const path = require('path');

const [out, pageFile, cssFile, workerFile, version, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--');
if (split < 0) throw new Error('bundle.js: no -- after the scripts');
const scripts = rest.slice(0, split);
const modules = rest.slice(split + 1);
const read = (file) => fs.readFileSync(file, 'utf8');
// Nothing inlined may end the element it stands in.
const inline = (text) => text.replace(/<\/(script|style)/gi, '<\\/$1');
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

let worker = '';
const programs = [];
for (let i = 0; i < modules.length; i += 3) {
  const [program, glue, wasm] = modules.slice(i, i + 3);
  programs.push(program);
  worker += `${read(glue)}\n`;
  worker += `self.velmoWasm = self.velmoWasm || {};\n`;
  worker += `self.velmoWasm[${JSON.stringify(program)}] = ${JSON.stringify(fs.readFileSync(wasm).toString('base64'))};\n`;
}
worker += read(workerFile);

const parts = scripts.map((file) => `// ${path.basename(file)}\n{\n${read(file)}}\n`);
const script = inline(`'use strict';\n(() => {\nconst page = {};\n${parts.join('')}})();\n`);
const style = inline(read(cssFile));
const policy = [
  "default-src 'none'",
  `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  "style-src 'unsafe-inline'",
  'worker-src blob:',
  'img-src blob: data:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');

let page = read(pageFile);
const put = (marker, text) => {
  if (!page.includes(marker)) throw new Error(`${pageFile} lacks ${marker}`);
  page = page.split(marker).join(text);
};
put('@POLICY@', policy);
put('@VERSION@', version);
put('@STYLE@', style);
put('@WORKER@', inline(worker));
put('@SCRIPT@', script);
fs.writeFileSync(out, page);
console.log(`${out}: ${programs.join(', ')}, ${(page.length / 1e6).toFixed(2)} MB`);
