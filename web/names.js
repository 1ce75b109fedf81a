// The file name as the author gives it, and as browsers save it.
import { $ } from './dom.js';
import { encoder } from './text.js';
import { on } from './work.js';

// The file name as browsers save it: no path separators or characters
// Windows refuses, and short enough once the extension is on (a longer name
// is silently not saved). File systems take 255 bytes of UTF-8, and a
// browser writes a download under its name with ".crdownload" added first:
// 244 bytes. A longer name is cut a whole character at a time, with a note.
const kNameBytes = 255 - '.crdownload'.length;
export function stem(extension = '.pdb') {
  const clean = $('filename').value.trim().replace(/[\/\\:*?"<>|\x00-\x1F]/g, '_').replace(/^\.+/, '');
  const whole = clean || 'puzzles';
  const room = kNameBytes - encoder.encode(extension).length;
  let name = '';
  let used = 0;
  for (const { segment } of new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(whole)) {
    const size = encoder.encode(segment).length;
    if (used + size > room) break;
    name += segment;
    used += size;
  }
  const shortened = name !== whole;
  const note = shortened ? `Saved as its first ${[...name].length} characters, ${used + extension.length} bytes ` +
    `with ${extension}: file systems take 255 bytes, of which a browser needs 11 while it saves.` : '';
  if ($('filename-note').textContent !== note) $('filename-note').textContent = note;
  return { name, shortened, note };
}
on('show', (next) => {
  if (!('filename' in next)) return;
  $('filename').value = next.filename;
  stem();
});
on('edit', (field) => { if (field === 'filename') stem(); });
