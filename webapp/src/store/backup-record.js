// When this device last gave a backup file, and how many changes were saved since: the reminder's facts.
import { readKey, writeKey } from './local-keys.js';

const BACKUPKEY = 'tovra_house_rent_backup_v1';

export function backupRecord() {
  try {
    const record = JSON.parse(readKey(BACKUPKEY));
    if (record && typeof record === 'object') return { date: typeof record.date === 'string' ? record.date : null, changes: Number(record.changes) || 0 };
  } catch (e) { /* no record yet */ }
  return { date: null, changes: 0 };
}

export function noteSavedChange() {
  const record = backupRecord();
  writeKey(BACKUPKEY, JSON.stringify({ date: record.date, changes: record.changes + 1 }));
}

export function noteBackup(day) {
  writeKey(BACKUPKEY, JSON.stringify({ date: day, changes: 0 }));
}
