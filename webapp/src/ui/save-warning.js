// The warning fixed over the page while the last change could not be kept on this device.
import { tr } from '../logic/language.js';
import { $ } from './dom.js';

let failed = false;
let picturesLost = false;

export function saveFailed() {
  return failed;
}

function warningText() {
  if (picturesLost && !failed) {
    return tr('ছবিগুলো এই ডিভাইসে রাখা যায়নি (শুধু লেখা তথ্য সংরক্ষিত হয়েছে)। ছবি হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।',
      'The pictures could not be kept on this device (only the text was saved). Download a backup now so that they are not lost.');
  }
  return tr('এই পরিবর্তন এই ডিভাইসে সংরক্ষণ করা যায়নি। তথ্য হারানো এড়াতে এখনই ব্যাকআপ ডাউনলোড করুন।',
    'This change could not be saved on this device. Download a backup now so that nothing is lost.');
}

// `lost`: the change was kept, but without the pictures taken since the last save.
export function showSaveWarning(failedNow, lost = false) {
  failed = failedNow;
  picturesLost = lost;
  const show = failed || picturesLost;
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
  if (failed || picturesLost) showSaveWarning(failed, picturesLost);
}
