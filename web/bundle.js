// Makes velmodb.html: the page, its style and script inlined, and the Web
// Worker that runs the four programs, with their WebAssembly, inside it.
// A Content-Security-Policy forbids every request: scripts are allowed by
// their hashes, the worker from a blob: URL, WebAssembly to compile.
//   node bundle.js OUT PAGE.html PAGE.css PAGE.js WORKER.js VERSION (PROGRAM GLUE.js MODULE.wasm)...
'use strict';
const fs = require('fs');
const crypto = require('crypto');

const [out, pageFile, cssFile, jsFile, workerFile, version, ...modules] = process.argv.slice(2);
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

const script = inline(read(jsFile));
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
