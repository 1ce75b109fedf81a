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

// Bytes written, kept a whole write at a time, as the C library hands over
// its buffer, not a call for every byte, and put together once the run
// ends: a buffer that grows by doubling touches twice the output's size of
// fresh memory, which costs more than the copies. The program's memory is
// an Int8Array, read as bytes so that each copy is one of a block.
function sink() {
  const chunks = [];
  let length = 0;
  return {
    put(byte) {
      chunks.push(Uint8Array.of(byte));
      ++length;
    },
    write(buffer, offset, count) {
      chunks.push(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, count).slice());
      length += count;
      return count;
    },
    take() {
      if (chunks.length === 1) return chunks[0];
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    },
  };
}

// The standard streams' writes go to their sinks whole.
function writeWhole(FS, fd, into) {
  const stream = FS.getStream(fd);
  stream.stream_ops = { ...stream.stream_ops, write: (s, buffer, offset, count) => into.write(buffer, offset, count) };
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
    preRun: [(m) => {
      // A file written block by block grows to twice its room, not by an
      // eighth: a database of megabytes is otherwise copied ten times over.
      const memfs = m.FS.filesystems.MEMFS;
      const expand = memfs.expandFileStorage;
      memfs.expandFileStorage = (node, capacity) => {
        const room = node.contents ? node.contents.length : 0;
        expand(node, capacity > room ? Math.max(capacity, 2 * room) : capacity);
      };
      m.FS.init(() => null, stdout.put, stderr.put);
      writeWhole(m.FS, 1, stdout);
      writeWhole(m.FS, 2, stderr);
    }],
    print: () => {},
    printErr: () => {},
    onExit: (code) => { status = code; },
  });
  const FS = module.FS;
  FS.mkdir('/work');
  FS.chdir('/work');
  // The files as their bytes came, and back as they are left: no copy
  // either way (the worker's bytes are its own, a copy of the page's).
  for (const [name, bytes] of Object.entries(files || {})) FS.writeFile(name, bytes, { canOwn: true });
  try {
    status = module.callMain(args);
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
    status = e.status;
  }
  const out = {};
  for (const name of FS.readdir('/work')) {
    if (name === '.' || name === '..') continue;
    const { node } = FS.lookupPath(name);
    if (!FS.isFile(node.mode)) continue;
    // A file the program wrote in one go holds a slice of its memory, an
    // Int8Array: the page is given bytes.
    const data = FS.filesystems.MEMFS.getFileDataAsTypedArray(node);
    out[name] = new Uint8Array(data.buffer, data.byteOffset, data.length);
  }
  return { status, stdout: stdout.take(), stderr: stderr.take(), files: out };
}

let queue = Promise.resolve();
self.onmessage = (event) => {
  const { id, program, args, files } = event.data;
  queue = queue.then(async () => {
    try {
      const result = await run(program, args, files);
      const transfer = [...new Set([result.stdout.buffer, result.stderr.buffer,
        ...Object.values(result.files).map((f) => f.buffer)])];
      self.postMessage({ id, result }, transfer);
    } catch (e) {
      self.postMessage({ id, error: String(e && e.stack || e) });
    }
  });
};
