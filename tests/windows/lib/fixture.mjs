// The installer's world for one test: a user folder, stand-in programs that record what
// they receive, and helpers to run the installer and answer its boxes.
import fs from 'node:fs';
import path from 'node:path';
import { WINDOWS_BUILD, readRecord } from './wine.mjs';
import { shippedEntries } from '../../../packaging/shipped-files.mjs';

export const SETUP_EXE = path.join(WINDOWS_BUILD, 'installer/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe');
export const RECORD_ARGS_EXE = path.join(WINDOWS_BUILD, 'tests/record_args.exe');
export const SETUP_CAPTION = 'Tovra House Rent Management Setup';
export const LAUNCHER_CAPTION = 'Tovra House Rent Management';
export const RECORDS = 'C:\\records';

// What the installed app folder holds, in the order a folder listing gives.
export const PAYLOAD_ENTRIES = (await shippedEntries()).sort();

export const EDGE = 'Microsoft\\Edge\\Application\\msedge.exe';
// Wine sets ProgramFiles itself for every process, so the stand-ins go to the real folders.
export const PROGRAM_FILES = 'C:\\Program Files';
export const PROGRAM_FILES_X86 = 'C:\\Program Files (x86)';
export const CHROME = 'Google\\Chrome\\Application\\chrome.exe';

// The environment of a user whose profile folder is C:\users\<userName>.
export function userEnvironment(userName, extra = {}) {
  const profile = `C:\\users\\${userName}`;
  return {
    USERPROFILE: profile,
    LOCALAPPDATA: `${profile}\\AppData\\Local`,
    'ProgramFiles(x86)': PROGRAM_FILES_X86,
    TOVRA_RECORD_DIR: RECORDS,
    ...extra,
  };
}

export function installRootOf(env) {
  return `${env.LOCALAPPDATA}\\TovraSoft\\HouseRentManagement`;
}

// Puts record_args.exe in place of PowerShell (both places Windows keeps it) and rundll32.
export function fakeSystemPrograms(wine) {
  wine.install(RECORD_ARGS_EXE, 'C:\\windows\\system32\\powershell.exe');
  wine.install(RECORD_ARGS_EXE, 'C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe');
  wine.install(RECORD_ARGS_EXE, 'C:\\windows\\system32\\rundll32.exe');
}

export function removePowerShell(wine) {
  for (const place of ['C:\\windows\\system32\\powershell.exe',
    'C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe']) {
    fs.rmSync(wine.unixPath(place), { force: true });
  }
}

export function clearRecords(wine) {
  fs.rmSync(wine.unixPath(RECORDS), { recursive: true, force: true });
  fs.mkdirSync(wine.unixPath(RECORDS), { recursive: true });
}

export function recordOf(wine, programName) {
  const file = wine.unixPath(`${RECORDS}\\${programName}.args`);
  return fs.existsSync(file) ? readRecord(file) : null;
}

export function recordPath(wine, programName) {
  return wine.unixPath(`${RECORDS}\\${programName}.args`);
}
