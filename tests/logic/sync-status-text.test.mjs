// The shell's sync line: each state in both languages, Bengali digits in Bengali.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useLang } from '../../webapp/src/logic/language.js';
import { agoText, syncStatusText } from '../../webapp/src/logic/sync-status-text.js';

const NOW = Date.UTC(2026, 11, 16, 12, 0, 0);
const MIN = 60 * 1000;

test('the line names the state, in Bengali with Bengali digits and in English', () => {
  const cases = [
    [{ state: 'synced', waiting: 0, lastSynced: NOW - 2 * MIN }, 'সিঙ্ক হয়েছে ২ মিনিট আগে', 'synced 2 minutes ago'],
    [{ state: 'synced', waiting: 0, lastSynced: NOW - 10 * 1000 }, 'সিঙ্ক হয়েছে এইমাত্র', 'synced just now'],
    [{ state: 'synced', waiting: 0, lastSynced: NOW - 61 * MIN }, 'সিঙ্ক হয়েছে ১ ঘণ্টা আগে', 'synced 1 hour ago'],
    [{ state: 'synced', waiting: 0, lastSynced: NOW - 3 * 24 * 60 * MIN }, 'সিঙ্ক হয়েছে ৩ দিন আগে', 'synced 3 days ago'],
    [{ state: 'synced', waiting: 0, lastSynced: null }, 'সিঙ্ক হয়েছে', 'synced'],
    [{ state: 'waiting', waiting: 3, lastSynced: NOW }, '৩টি পরিবর্তন অপেক্ষায়', '3 changes waiting'],
    [{ state: 'waiting', waiting: 1, lastSynced: NOW }, '১টি পরিবর্তন অপেক্ষায়', '1 change waiting'],
    [{ state: 'synced', waiting: 12, lastSynced: NOW }, '১২টি পরিবর্তন অপেক্ষায়', '12 changes waiting'],
    [{ state: 'offline', waiting: 0 }, 'অফলাইন', 'offline'],
    [{ state: 'offline', waiting: 2 }, 'অফলাইন • ২টি পরিবর্তন অপেক্ষায়', 'offline • 2 changes waiting'],
    [{ state: 'full', waiting: 4 }, 'স্টোরেজ পূর্ণ', 'storage full'],
    [{ state: 'session', waiting: 0 }, 'আবার লগইন করুন', 'log in again'],
    [{ state: 'removed', waiting: 0 }, 'এই ডিভাইস সিঙ্ক থেকে সরানো হয়েছে', 'this device was removed from sync'],
    [{ state: 'synced', progress: { done: 45, total: 100 } }, 'ডাউনলোড হচ্ছে: ৪৫%', 'downloading: 45%'],
    [{ state: 'waiting', direction: 'up', progress: { done: 1, total: 3 } }, 'আপলোড হচ্ছে: ৩৩%', 'uploading: 33%'],
    [{ state: 'synced', progress: { done: 100, total: 100 }, lastSynced: NOW }, 'সিঙ্ক হয়েছে এইমাত্র', 'synced just now'],
    [null, '', ''],
    [{ state: 'unknown' }, '', '']
  ];
  for (const [status, bn, en] of cases) {
    useLang('bn');
    assert.equal(syncStatusText(status, NOW), bn, JSON.stringify(status));
    useLang('en');
    assert.equal(syncStatusText(status, NOW), en, JSON.stringify(status));
  }
});

test('a clock that went back reads as just now', () => {
  useLang('en');
  assert.equal(agoText(NOW + 5 * MIN, NOW), 'just now');
});
