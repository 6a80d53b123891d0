// A notice above the view after a save merged with another window's changes; it stays until closed
// or the next such notice, so that it is read, and follows a language switch.
import { tr } from '../logic/language.js';
import { $ } from './dom.js';

// [Bengali, English] of each line shown.
let shownLines = [];

function draw() {
  const box = $('#mergeNotice');
  if (!box) return;
  box.replaceChildren(...shownLines.map((line) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = tr(...line);
    return paragraph;
  }));
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'mini';
  close.dataset.action = 'closeMergeNotice';
  close.textContent = tr('ঠিক আছে', 'OK');
  box.append(close);
}

export function showMergeNotice(lines) {
  shownLines = lines;
  if (!$('#mergeNotice')) {
    const box = document.createElement('div');
    box.id = 'mergeNotice';
    box.className = 'notice mergeNotice';
    box.setAttribute('role', 'status');
    document.body.append(box);
  }
  draw();
}

// After a language switch.
export function refreshMergeNotice() {
  draw();
}

function closeMergeNotice() {
  shownLines = [];
  $('#mergeNotice')?.remove();
}

export const mergeNoticeWiring = {
  actions: [['closeMergeNotice', closeMergeNotice]]
};
