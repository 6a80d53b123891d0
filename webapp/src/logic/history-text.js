// The words of a record's history (logic/history.js): what kind of change, when, and which window
// or device made it, in the page's language and digits.
import { tr } from './language.js';
import { dateText, digitsText } from './format.js';

const KINDS = {
  create: ['তৈরি', 'Created'],
  restore: ['ফিরিয়ে আনা', 'Brought back'],
  set: ['পরিবর্তন', 'Changed'],
  delete: ['মুছে ফেলা', 'Deleted']
};

export function kindText(kind) {
  const names = Object.prototype.hasOwnProperty.call(KINDS, kind) ? KINDS[kind] : null;
  return names ? tr(names[0], names[1]) : String(kind);
}

const two = (number) => String(number).padStart(2, '0');

// A moment (ms) as the local date and 24-hour time: "১৬ ডিসেম্বর ২০২৬, ১৪:০৫" or "16 Dec 2026, 14:05".
export function momentText(ms) {
  if (!Number.isFinite(ms)) return '—';
  const at = new Date(ms);
  const day = `${at.getFullYear()}-${two(at.getMonth() + 1)}-${two(at.getDate())}`;
  return `${dateText(day)}, ${digitsText(`${two(at.getHours())}:${two(at.getMinutes())}`)}`;
}

// Which window or device made a change: a window id is the device id, ".W" and digits
// (store/device.js), so another window of this device is told from another device.
export function makerText(device, thisWindow) {
  if (device === thisWindow) return tr('এই উইন্ডো', 'this window');
  const ownDevice = typeof thisWindow === 'string' ? thisWindow.replace(/\.W\d+$/, '') : '';
  if (ownDevice && typeof device === 'string' && device.replace(/\.W\d+$/, '') === ownDevice) {
    return tr('এই ডিভাইসের আরেকটি উইন্ডো', 'another window of this device');
  }
  return `${tr('অন্য ডিভাইস', 'another device')} ${device}`;
}
