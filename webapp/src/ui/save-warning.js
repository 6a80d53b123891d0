// The warning fixed over the page while the last change could not be kept on this device.
import { tr } from '../logic/language.js';
import { $ } from './dom.js';

let failed = false;

export function saveFailed() {
  return failed;
}

function warningText() {
  return tr('এই পরিবর্তন এই ডিভাইসে সংরক্ষণ করা যায়নি। তথ্য হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।',
    'This change could not be saved on this device. Download a backup now so that nothing is lost.');
}

export function showSaveWarning(show) {
  failed = show;
  let box = $('#saveWarning');
  if (!box && !show) return;
  if (!box) {
    box = document.createElement('div');
    box.id = 'saveWarning';
    box.setAttribute('role', 'alert');
    document.body.prepend(box);
  }
  box.className = show ? 'notice saveWarning' : 'notice saveWarning hidden';
  box.textContent = show ? warningText() : '';
}

// After a language switch.
export function refreshSaveWarning() {
  if (failed) showSaveWarning(true);
}
