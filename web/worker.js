// Runs the programs for the page, one request at a time: each run is a new
// instance of the program's module, on a file system of its own holding the
// files it is given, exactly as the program runs from a command line.
'use strict';

const compiled = {};

function wasmBytes(program) {
  const text = atob(self.velmoWasm[program]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Bytes written one at a time into a buffer that grows.
function sink() {
  let bytes = new Uint8Array(1 << 16);
  let length = 0;
  return {
    put(byte) {
      if (length === bytes.length) {
        const bigger = new Uint8Array(bytes.length * 2);
        bigger.set(bytes);
        bytes = bigger;
      }
      bytes[length++] = byte & 0xff;
    },
    take: () => bytes.slice(0, length),
  };
}

async function run(program, args, files) {
  if (!self.velmoWasm[program]) throw new Error(`no program ${program}`);
  if (!compiled[program]) compiled[program] = await WebAssembly.compile(wasmBytes(program));
  const stdout = sink();
  const stderr = sink();
  let status = 0;
  const module = await self[`${program}Module`]({
    noInitialRun: true,
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled[program], imports).then((instance) => done(instance));
      return {};
    },
    preRun: [(m) => m.FS.init(() => null, stdout.put, stderr.put)],
    print: () => {},
    printErr: () => {},
    onExit: (code) => { status = code; },
  });
  const FS = module.FS;
  FS.mkdir('/work');
  FS.chdir('/work');
  for (const [name, bytes] of Object.entries(files || {})) FS.writeFile(name, bytes);
  try {
    status = module.callMain(args);
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
    status = e.status;
  }
  const out = {};
  for (const name of FS.readdir('/work')) {
    if (name === '.' || name === '..') continue;
    if (FS.isFile(FS.stat(name).mode)) out[name] = FS.readFile(name);
  }
  return { status, stdout: stdout.take(), stderr: stderr.take(), files: out };
}

let queue = Promise.resolve();
self.onmessage = (event) => {
  const { id, program, args, files } = event.data;
  queue = queue.then(async () => {
    try {
      const result = await run(program, args, files);
      const transfer = [result.stdout.buffer, result.stderr.buffer, ...Object.values(result.files).map((f) => f.buffer)];
      self.postMessage({ id, result }, transfer);
    } catch (e) {
      self.postMessage({ id, error: String(e && e.stack || e) });
    }
  });
};
