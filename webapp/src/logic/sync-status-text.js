// The shell's sync line in the page's language: when the last sync ended, what is still waiting,
// or what stops it. `status` is the replica's ({ state, waiting, lastSynced, progress }).
import { tr } from './language.js';
import { numberText } from './format.js';

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

// "2 minutes ago" and the like; a clock that went back reads as "just now".
export function agoText(then, now) {
  const past = Math.max(0, now - then);
  if (past < MINUTE) return tr('এইমাত্র', 'just now');
  const [count, bn, one, many] = past < HOUR ? [Math.floor(past / MINUTE), 'মিনিট', 'minute', 'minutes']
    : past < DAY ? [Math.floor(past / HOUR), 'ঘণ্টা', 'hour', 'hours']
      : [Math.floor(past / DAY), 'দিন', 'day', 'days'];
  return tr(`${numberText(count)} ${bn} আগে`, `${numberText(count)} ${count === 1 ? one : many} ago`);
}

function waitingText(count) {
  return tr(`${numberText(count)}টি পরিবর্তন অপেক্ষায়`, `${numberText(count)} ${count === 1 ? 'change' : 'changes'} waiting`);
}

// The line's text, or '' when there is nothing to say (sync off).
export function syncStatusText(status, now) {
  if (!status || typeof status !== 'object') return '';
  const { state, waiting = 0, lastSynced = null, progress = null } = status;
  if (progress && progress.total > 0 && progress.done < progress.total) {
    const percent = Math.min(99, Math.floor((progress.done / progress.total) * 100));
    return status.direction === 'up' ? tr(`আপলোড হচ্ছে: ${numberText(percent)}%`, `uploading: ${numberText(percent)}%`)
      : tr(`ডাউনলোড হচ্ছে: ${numberText(percent)}%`, `downloading: ${numberText(percent)}%`);
  }
  switch (state) {
    case 'offline': return waiting > 0 ? tr(`অফলাইন • ${waitingText(waiting)}`, `offline • ${waitingText(waiting)}`) : tr('অফলাইন', 'offline');
    case 'full': return tr('স্টোরেজ পূর্ণ', 'storage full');
    case 'session': return tr('আবার লগইন করুন', 'log in again');
    case 'removed': return tr('এই ডিভাইস সিঙ্ক থেকে সরানো হয়েছে', 'this device was removed from sync');
    case 'waiting': return waitingText(Math.max(1, waiting));
    case 'synced':
      if (waiting > 0) return waitingText(waiting);
      return typeof lastSynced === 'number' ? tr(`সিঙ্ক হয়েছে ${agoText(lastSynced, now)}`, `synced ${agoText(lastSynced, now)}`) : tr('সিঙ্ক হয়েছে', 'synced');
    default: return '';
  }
}
