// velmo.run(program, args, files): a program's run, as from a command line,
// in the Web Worker that holds the four programs. `files` maps names to
// Uint8Array; the result holds the status, the exact bytes of standard
// output and error, and every file left in the directory.
import { $ } from './dom.js';

const worker = new Worker(URL.createObjectURL(new Blob([$('velmo-worker').textContent], { type: 'text/javascript' })));
const pending = new Map();
let nextId = 1;
worker.onmessage = (event) => {
  const { id, result, error } = event.data;
  const { resolve, reject } = pending.get(id);
  pending.delete(id);
  if (error) reject(new Error(error)); else resolve(result);
};

export const velmo = {
  run(program, args = [], files = {}) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, program, args: args.map(String), files });
    });
  },
};
// For scripts and tests: the programs as the page runs them.
window.velmo = velmo;
