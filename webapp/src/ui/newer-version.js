// The notice fixed over the page once a newer version of the application holds the data: this
// window saves no more, and a reload brings the newer version here too.
import { tr } from '../logic/language.js';
import { $ } from './dom.js';

let shown = null;

function noticeText() {
  if (shown === 'blocked') {
    return tr('অন্য একটি উইন্ডোতে এই অ্যাপের পুরনো সংস্করণ খোলা আছে — সেটি বন্ধ বা রিলোড করুন।',
      'An older version of this app is open in another window — close or reload it.');
  }
  return tr('এই অ্যাপের নতুন সংস্করণ খোলা হয়েছে — রিলোড করুন', 'A newer version is open — reload');
}

// `kind`: 'newer' (this window stops saving) or 'blocked' (an older window holds the upgrade up).
export function showNewerVersion(kind) {
  if (shown === 'newer') return;
  shown = kind;
  let box = $('#newerVersion');
  if (!box) {
    box = document.createElement('div');
    box.id = 'newerVersion';
    box.setAttribute('role', 'alert');
    document.body.prepend(box);
  }
  box.className = 'notice saveWarning';
  box.replaceChildren(document.createTextNode(noticeText()));
  if (kind === 'newer') {
    const reload = document.createElement('button');
    reload.type = 'button';
    reload.className = 'mini';
    reload.dataset.action = 'reloadPage';
    reload.textContent = tr('রিলোড', 'Reload');
    box.append(' ', reload);
  }
}

export function hideBlockedNotice() {
  if (shown !== 'blocked') return;
  shown = null;
  $('#newerVersion')?.remove();
}

// After a language switch.
export function refreshNewerVersion() {
  if (!shown) return;
  const kind = shown;
  shown = null;
  showNewerVersion(kind);
}

export function newerVersionShown() {
  return shown === 'newer';
}

export const newerVersionWiring = {
  actions: [['reloadPage', () => location.reload()]]
};
