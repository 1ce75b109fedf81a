// The handheld's character set as VelmoDB reads it (written from its own
// table), and text typed here as the bytes the programs read.
import { charset } from './core.js';

export const utf8 = new TextDecoder('utf-8');
export const encoder = new TextEncoder();
const byteOf = new Map(charset.map((code, b) => [String.fromCharCode(code), b]));
export const cp1252Byte = (ch) => byteOf.get(ch);
export const cp1252 = {
  decode(bytes) {
    let text = '';
    const units = new Uint16Array(Math.min(bytes.length, 8192));
    for (let at = 0; at < bytes.length; at += units.length) {
      const n = Math.min(units.length, bytes.length - at);
      for (let i = 0; i < n; ++i) units[i] = charset[bytes[at + i]];
      text += String.fromCharCode.apply(null, n === units.length ? units : units.subarray(0, n));
    }
    return text;
  },
};

// A character the handheld's set lacks becomes its UTF-8 bytes, and is
// listed in `foreign` with its line and the column of its first byte.
export function toCp1252(text, foreign = null) {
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
export const lines = (bytes) => utf8.decode(bytes).split('\n').filter((l) => l !== '');

