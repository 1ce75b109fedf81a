// The lists of diagnostics, refused lines and boards, each one Tab stop that
// the arrow keys, Home and End move within, and the caret put on a line.
import { $ } from './dom.js';

export const kMax = 1000;

export function rove(list) {
  const buttons = [...list.querySelectorAll('button')];
  buttons.forEach((b, i) => { b.tabIndex = i === 0 ? 0 : -1; });
}
for (const id of ['diagnostics', 'phrase-errors', 'boards']) {
  $(id).addEventListener('keydown', (e) => {
    const buttons = [...$(id).querySelectorAll('button')];
    const at = buttons.indexOf(document.activeElement);
    if (at < 0) return;
    const to = { ArrowDown: at + 1, ArrowRight: at + 1, ArrowUp: at - 1, ArrowLeft: at - 1, Home: 0,
      End: buttons.length - 1 }[e.key];
    if (to === undefined || to < 0 || to >= buttons.length) return;
    e.preventDefault();
    buttons[at].tabIndex = -1;
    buttons[to].tabIndex = 0;
    buttons[to].focus();
  });
}

export function placeCursor(area, line, column) {
  const text = area.value;
  let at = 0;
  for (let l = 1; l < line && at >= 0; ++l) at = text.indexOf('\n', at) + 1 || -1;
  if (at < 0) return;
  const end = text.indexOf('\n', at);
  at = Math.min(at + Math.max(column - 1, 0), end < 0 ? text.length : end);
  area.focus();
  area.setSelectionRange(at, at);
  // Scroll the line into view: the area's own line height times the line.
  const height = parseFloat(getComputedStyle(area).lineHeight) || 20;
  area.scrollTop = Math.max(0, (line - 3) * height);
}

