// A notice above the view after a save merged with another window's changes; it stays until closed
// or the next such notice, so that it is read.
import { tr } from '../logic/language.js';
import { $ } from './dom.js';
import { onAction } from './actions.js';

export function showMergeNotice(lines) {
  let box = $('#mergeNotice');
  if (!box) {
    box = document.createElement('div');
    box.id = 'mergeNotice';
    box.className = 'notice mergeNotice';
    box.setAttribute('role', 'status');
    document.body.append(box);
  }
  box.replaceChildren(...lines.map((line) => {
    const paragraph = document.createElement('p');
    paragraph.textContent = line;
    return paragraph;
  }));
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'mini';
  close.dataset.action = 'closeMergeNotice';
  close.textContent = tr('ঠিক আছে', 'OK');
  box.append(close);
  box.classList.remove('hidden');
}

onAction('closeMergeNotice', () => $('#mergeNotice')?.remove());
