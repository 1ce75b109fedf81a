// Makes velmodb.html: the page, its style and script inlined, and the Web
// Worker that runs the four programs, with their WebAssembly, inside it.
// A Content-Security-Policy forbids every request: scripts are allowed by
// their hashes, the worker from a blob: URL, WebAssembly to compile.
//   node bundle.js OUT PAGE.html PAGE.css WORKER.js VERSION ENTRY.js [WRITTEN.js...] -- (PROGRAM GLUE.js MODULE.wasm)...
// The page's script is its modules, each a file that imports what it uses
// (import { a, b } from './file.js';) and exports what others use, from
// ENTRY.js on: a module from the files written at build (WRITTEN.js) or
// beside ENTRY.js. Each goes in a block of its own, after the modules it
// imports, so the order is the imports' own; an import loop is an error.
'use strict';
const fs = require('fs');
const crypto = require('crypto');
const path = require('path');

const [out, pageFile, cssFile, workerFile, version, ...rest] = process.argv.slice(2);
const split = rest.indexOf('--');
if (split < 0) throw new Error('bundle.js: no -- after the scripts');
const [entry, ...written] = rest.slice(0, split);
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

// A module's file: one written at build, or one beside the entry.
const fileOf = (name) => written.find((f) => path.basename(f) === name) || path.join(path.dirname(entry), name);
const ident = (name) => `module_${name.replace(/\.js$/, '').replace(/\W/g, '_')}`;
// `import './x.js';` runs x for what it does.
const imports = /^import\s*(?:\{([^}]*)\}\s*from\s*)?'\.\/([\w.-]+\.js)';[ \t]*\n/gm;
const declared = /^export\s+((?:async\s+)?function\*?|const|let|class)\s+([\w$]+)/gm;
const listed = /^export\s*\{([^}]*)\};?[ \t]*\n/gm;
const names = (list) => list.split(',').map((n) => n.trim()).filter(Boolean);
const order = [];
const seen = new Set();
function visit(name, chain) {
  if (chain.includes(name)) throw new Error(`bundle.js: an import loop: ${[...chain, name].join(' -> ')}`);
  if (seen.has(name)) return;
  const text = read(fileOf(name));
  const used = [...text.matchAll(imports)].map(([, what, from]) => ({ what: names(what || ''), from }));
  for (const { from } of used) visit(from, [...chain, name]);
  const exported = [...[...text.matchAll(declared)].map((m) => m[2]),
    ...[...text.matchAll(listed)].flatMap((m) => names(m[1]))];
  const body = text.replace(imports, '').replace(listed, '').replace(declared, (m, kind, id) => `${kind} ${id}`);
  // `a as b` imports a's value under the name b.
  const bindings = used.filter(({ what }) => what.length).map(({ what, from }) =>
    `const { ${what.map((w) => w.replace(/^([\w$]+)\s+as\s+([\w$]+)$/, '$1: $2')).join(', ')} } = ${ident(from)};\n`);
  seen.add(name);
  order.push(`// ${name}\nconst ${ident(name)} = (() => {\n${bindings.join('')}${body}` +
    `return { ${exported.map((n) => n.replace(/^([\w$]+)\s+as\s+([\w$]+)$/, '$2: $1')).join(', ')} };\n})();\n`);
}
visit(path.basename(entry), []);
const script = inline(`'use strict';\n(() => {\n${order.join('')}})();\n`);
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
