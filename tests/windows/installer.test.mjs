import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { WineSession, WINDOWS_BUILD, listing } from './lib/wine.mjs';
import {
  SETUP_EXE, SETUP_CAPTION, PAYLOAD_ENTRIES, EDGE, PROGRAM_FILES_X86, userEnvironment, installRootOf, fakeSystemPrograms,
  removePowerShell, clearRecords, recordOf, recordPath,
} from './lib/fixture.mjs';

const SETUP = 'C:\\setup\\TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe';
const DAMAGED_SETUP = 'C:\\setup\\setup_damaged_payload.exe';
const TRUNCATED_PAYLOAD_SETUP = 'C:\\setup\\setup_truncated_payload.exe';
const FLIPPED_LAUNCHER_SETUP = 'C:\\setup\\setup_flipped_launcher.exe';
// The installer's exit statuses (README).
const STATUS = { installed: 0, declined: 1, notWritten: 11, notExtracted: 12, launcherNotInstalled: 13 };
const CONSENT = 'Install Tovra House Rent Management Desktop App on this computer?';
const DONE = 'Installation complete. A Desktop shortcut has been created. The house rent app will open now.';
const DONE_WITHOUT_LINK =
  'Installation complete. The Desktop shortcut could not be created. The house rent app will open now.';

let wine;

before(async () => {
  wine = await WineSession.start();
  wine.install(SETUP_EXE, SETUP);
  for (const test of [DAMAGED_SETUP, TRUNCATED_PAYLOAD_SETUP, FLIPPED_LAUNCHER_SETUP]) {
    wine.install(path.join(WINDOWS_BUILD, 'tests', path.win32.basename(test)), test);
  }
  fakeSystemPrograms(wine);
});

after(async () => {
  await wine?.stop();
});

// Runs an installer once every earlier program has ended and answers each of its boxes with the
// given keys, in order.
async function install(env, keysPerBox, program = SETUP) {
  await wine.settle();
  return runAndAnswer(env, keysPerBox, program);
}

async function runAndAnswer(env, keysPerBox, program = SETUP) {
  clearRecords(wine);
  const run = wine.start(program, { env });
  for (const keys of keysPerBox) {
    const box = await wine.waitForBox(SETUP_CAPTION);
    await wine.press(box, ...keys);
  }
  const status = await run.exited;
  return { status, boxes: run.boxes() };
}

function box(text, flags) {
  return { owner: 0, text, caption: SETUP_CAPTION, flags };
}

function shortcutScript(linkPath, launcher, root) {
  return `$W=New-Object -ComObject WScript.Shell;$S=$W.CreateShortcut('${linkPath}');$S.TargetPath='${launcher}';` +
    `$S.WorkingDirectory='${root}';$S.IconLocation='${launcher},0';$S.Save()`;
}

test('Yes installs the payload and the launcher, writes the link and starts the launcher', async () => {
  const env = userEnvironment('Karim');
  wine.install(path.join(WINDOWS_BUILD, 'tests/record_args.exe'), `${PROGRAM_FILES_X86}\\${EDGE}`);
  const { status, boxes } = await install(env, [['Return'], ['Return']]);
  assert.equal(status, STATUS.installed);
  assert.deepEqual(boxes, [box(CONSENT, 0x24), box(DONE, 0x40)]);

  const root = installRootOf(env);
  const rootFolder = wine.unixPath(root);
  assert.deepEqual(listing(rootFolder), ['TovraHouseRentManagement.exe', 'app/', ...PAYLOAD_ENTRIES.map((e) => `app/${e}`)]);
  assert.deepEqual(fs.readFileSync(path.join(rootFolder, 'TovraHouseRentManagement.exe')),
    fs.readFileSync(path.join(WINDOWS_BUILD, 'launcher/launcher.exe')));
  assert.deepEqual(fs.readFileSync(path.join(rootFolder, 'app/index.html')),
    fs.readFileSync(path.join(WINDOWS_BUILD, '../../webapp/index.html')));

  const launcher = `${root}\\TovraHouseRentManagement.exe`;
  const linkPath = 'C:\\users\\Karim\\Desktop\\Tovra House Rent Management.lnk';
  const powershell = recordOf(wine, 'powershell.exe');
  assert.deepEqual(powershell.args.slice(1), ['-NoProfile', '-ExecutionPolicy', 'Bypass', '-Command',
    shortcutScript(linkPath, launcher, root)]);

  await wine.waitForFile(recordPath(wine, 'msedge.exe'));
  assert.equal(recordOf(wine, 'msedge.exe').args[1],
    '--app=file://C:/users/Karim/AppData/Local/TovraSoft/HouseRentManagement/app/index.html');
});

test('No writes nothing, shows nothing more and ends with its own status', async () => {
  const env = userEnvironment('Nadia');
  const { status, boxes } = await install(env, [['n']]);
  assert.equal(status, STATUS.declined);
  assert.deepEqual(boxes, [box(CONSENT, 0x24)]);
  assert.equal(fs.existsSync(wine.unixPath(`${env.LOCALAPPDATA}\\TovraSoft`)), false);
  assert.equal(recordOf(wine, 'powershell.exe'), null);
});

test('A reinstall replaces the app, keeps the browser profile and clears an earlier archive copy', async () => {
  const env = userEnvironment('Rahim');
  const root = wine.unixPath(installRootOf(env));

  // A payload failing extraction part-way leaves no half application, no archive copy and no launcher.
  const failed = await install(env, [['Return'], ['Return']], DAMAGED_SETUP);
  assert.equal(failed.status, STATUS.notExtracted);
  assert.deepEqual(failed.boxes, [box(CONSENT, 0x24), box('Application files could not be extracted.', 0x10)]);
  assert.deepEqual(fs.readdirSync(root), []);

  // Earlier installers left their archive copy after a failed extraction.
  fs.writeFileSync(path.join(root, 'payload.zip'), 'left by an earlier installer');
  await install(env, [['Return'], ['Return']]);
  const profileFile = path.join(root, 'browser-profile/Default/IndexedDB/db.bin');
  fs.mkdirSync(path.dirname(profileFile), { recursive: true });
  const profileBytes = Buffer.from([0, 1, 2, 250, 251, 252]);
  fs.writeFileSync(profileFile, profileBytes);
  fs.writeFileSync(path.join(root, 'app/stray.txt'), 'left by hand');
  fs.writeFileSync(path.join(root, 'app/index.html'), 'changed by hand');

  const { status } = await install(env, [['Return'], ['Return']]);
  assert.equal(status, STATUS.installed);
  assert.deepEqual(fs.readFileSync(profileFile), profileBytes);
  assert.deepEqual(listing(path.join(root, 'app')), PAYLOAD_ENTRIES);
  assert.notEqual(fs.readFileSync(path.join(root, 'app/index.html'), 'utf8'), 'changed by hand');
  assert.equal(fs.existsSync(path.join(root, 'payload.zip')), false);
});

// An earlier installation as files, without running anything that could still be using them.
function earlierInstallation(root) {
  fs.mkdirSync(path.join(root, 'app'), { recursive: true });
  fs.writeFileSync(path.join(root, 'app/index.html'), 'the earlier installation');
  fs.writeFileSync(path.join(root, 'TovraHouseRentManagement.exe'), 'the earlier launcher');
}

test('Damaged store entries are refused: nothing damaged is written or started', async () => {
  const env = userEnvironment('Jamal');
  const root = wine.unixPath(installRootOf(env));
  earlierInstallation(root);

  // The new application is extracted beside the earlier one: failing part-way, it leaves that one whole.
  const damaged = await install(env, [['Return'], ['Return']], DAMAGED_SETUP);
  assert.equal(damaged.status, STATUS.notExtracted);
  assert.deepEqual(damaged.boxes, [box(CONSENT, 0x24), box('Application files could not be extracted.', 0x10)]);
  assert.deepEqual(listing(root), ['TovraHouseRentManagement.exe', 'app/', 'app/index.html']);
  assert.equal(fs.readFileSync(path.join(root, 'app/index.html'), 'utf8'), 'the earlier installation');

  // The payload is verified before the earlier application is touched.
  const truncated = await install(env, [['Return'], ['Return']], TRUNCATED_PAYLOAD_SETUP);
  assert.equal(truncated.status, STATUS.notWritten);
  assert.deepEqual(truncated.boxes, [box(CONSENT, 0x24), box('Could not write application files.', 0x10)]);
  assert.deepEqual(listing(root), ['TovraHouseRentManagement.exe', 'app/', 'app/index.html']);
  assert.equal(fs.readFileSync(path.join(root, 'app/index.html'), 'utf8'), 'the earlier installation');

  // The launcher is verified before its file is opened.
  const flipped = await install(env, [['Return'], ['Return']], FLIPPED_LAUNCHER_SETUP);
  assert.equal(flipped.status, STATUS.launcherNotInstalled);
  assert.deepEqual(flipped.boxes, [box(CONSENT, 0x24), box('Launcher could not be installed.', 0x10)]);
  assert.deepEqual(listing(path.join(root, 'app')), PAYLOAD_ENTRIES);
  assert.equal(fs.readFileSync(path.join(root, 'TovraHouseRentManagement.exe'), 'utf8'), 'the earlier launcher');
  assert.equal(recordOf(wine, 'powershell.exe'), null);
});

test('A launcher held open by another program is reported, and no link is made and nothing started', async () => {
  const env = userEnvironment('Farida');
  const root = wine.unixPath(installRootOf(env));
  earlierInstallation(root);

  await wine.settle();
  const holder = await wine.holdOpen(`${installRootOf(env)}\\TovraHouseRentManagement.exe`);
  let result;
  try {
    result = await runAndAnswer(env, [['Return'], ['Return']]);
  } finally {
    await holder.release();
  }
  assert.equal(result.status, STATUS.launcherNotInstalled);
  assert.deepEqual(result.boxes, [box(CONSENT, 0x24), box('Launcher could not be installed.', 0x10)]);
  assert.deepEqual(listing(path.join(root, 'app')), PAYLOAD_ENTRIES);
  assert.equal(fs.readFileSync(path.join(root, 'TovraHouseRentManagement.exe'), 'utf8'), 'the earlier launcher');
  assert.equal(recordOf(wine, 'powershell.exe'), null);
  assert.equal(recordOf(wine, 'msedge.exe'), null);
});

test('A failed shortcut is reported as not made, and the app still opens', async () => {
  for (const [what, prepare] of [
    ['PowerShell fails', (env) => ({ ...env, TOVRA_FAKE_EXIT: '1' })],
    ['PowerShell missing', (env) => { removePowerShell(wine); return env; }],
  ]) {
    const env = prepare(userEnvironment('Salma'));
    wine.install(path.join(WINDOWS_BUILD, 'tests/record_args.exe'), `${PROGRAM_FILES_X86}\\${EDGE}`);
    const { status, boxes } = await install(env, [['Return'], ['Return']]);
    assert.equal(status, STATUS.installed, what);
    assert.deepEqual(boxes, [box(CONSENT, 0x24), box(DONE_WITHOUT_LINK, 0x40)], what);
    await wine.waitForFile(recordPath(wine, 'msedge.exe'));
  }
  fakeSystemPrograms(wine);
});

test('User folders with quotes, blanks, #, parentheses and Bengali letters', async () => {
  const cases = [
    { user: "Shop's", quoted: "Shop''s", url: 'Shop%27s' },
    { user: 'Rahim\u2019s Home #2 (\u09A2\u09BE\u0995\u09BE)', quoted: 'Rahim\u2019\u2019s Home #2 (\u09A2\u09BE\u0995\u09BE)',
      url: 'Rahim%E2%80%99s%20Home%20%232%20%28%E0%A6%A2%E0%A6%BE%E0%A6%95%E0%A6%BE%29' },
    { user: '\u2018Q\u201A\u201B', quoted: '\u2018\u2018Q\u201A\u201A\u201B\u201B', url: '%E2%80%98Q%E2%80%9A%E2%80%9B' },
  ];
  wine.install(path.join(WINDOWS_BUILD, 'tests/record_args.exe'), `${PROGRAM_FILES_X86}\\${EDGE}`);
  for (const { user, quoted, url } of cases) {
    const env = userEnvironment(user);
    const { status } = await install(env, [['Return'], ['Return']]);
    assert.equal(status, STATUS.installed, user);
    const root = installRootOf(env);
    assert.deepEqual(listing(wine.unixPath(`${root}\\app`)), PAYLOAD_ENTRIES, user);

    const quotedRoot = `C:\\users\\${quoted}\\AppData\\Local\\TovraSoft\\HouseRentManagement`;
    const launcher = `${quotedRoot}\\TovraHouseRentManagement.exe`;
    assert.equal(recordOf(wine, 'powershell.exe').args[5],
      shortcutScript(`C:\\users\\${quoted}\\Desktop\\Tovra House Rent Management.lnk`, launcher, quotedRoot), user);

    await wine.waitForFile(recordPath(wine, 'msedge.exe'));
    const browser = recordOf(wine, 'msedge.exe').args;
    assert.equal(browser[1], `--app=file://C:/users/${url}/AppData/Local/TovraSoft/HouseRentManagement/app/index.html`);
    assert.equal(browser[4], `--user-data-dir=${root}\\browser-profile`);
  }
});

test('Without LOCALAPPDATA the install root is relative to the working folder', async () => {
  const env = userEnvironment('Tuhin', { LOCALAPPDATA: null });
  await wine.settle();
  clearRecords(wine);
  const workingFolder = wine.unixPath('C:\\work here');
  fs.mkdirSync(workingFolder, { recursive: true });
  const run = wine.start(SETUP, { env, cwd: workingFolder });
  await wine.press(await wine.waitForBox(SETUP_CAPTION), 'Return');
  await wine.press(await wine.waitForBox(SETUP_CAPTION), 'Return');
  assert.equal(await run.exited, STATUS.installed);
  const root = path.join(workingFolder, 'TovraSoft/HouseRentManagement');
  assert.deepEqual(listing(path.join(root, 'app')), PAYLOAD_ENTRIES);
  assert.ok(fs.existsSync(path.join(root, 'TovraHouseRentManagement.exe')));
  assert.ok(recordOf(wine, 'powershell.exe').args[5].includes("$S.WorkingDirectory='TovraSoft\\HouseRentManagement'"));
});
