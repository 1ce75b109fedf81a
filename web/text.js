// The handheld's character set, as the browser knows it, and text typed
// here as the bytes the programs read.
const cp1252 = new TextDecoder('windows-1252');
const utf8 = new TextDecoder('utf-8');
const encoder = new TextEncoder();
const cp1252Byte = (() => {
  const map = new Map();
  for (let b = 255; b >= 0; --b) map.set(cp1252.decode(new Uint8Array([b])), b);
  return (ch) => map.get(ch);
})();

// A character the handheld's set lacks becomes its UTF-8 bytes, and is
// listed in `foreign` with its line and the column of its first byte.
function toCp1252(text, foreign = null) {
  const out = [];
  let line = 1;
  let column = 1;
  for (const ch of text) {
    const before = out.length;
    const b = cp1252Byte(ch);
    if (b !== undefined) {
      out.push(b);
    } else {
      const bytes = encoder.encode(ch);
      if (foreign) foreign.push({ line, column, ch, bytes });
      out.push(...bytes);
    }
    if (ch === '\n') {
      ++line;
      column = 1;
    } else {
      column += out.length - before;
    }
  }
  return new Uint8Array(out);
}

// A program's messages, one a line.
const lines = (bytes) => utf8.decode(bytes).split('\n').filter((l) => l !== '');

page.text = { cp1252, utf8, encoder, cp1252Byte, toCp1252, lines };
