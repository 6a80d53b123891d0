import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { WineSession, WINDOWS_BUILD } from './lib/wine.mjs';
import {
  RECORD_ARGS_EXE, LAUNCHER_CAPTION, EDGE, CHROME, RECORDS, PROGRAM_FILES, PROGRAM_FILES_X86, fakeSystemPrograms, clearRecords, recordOf, recordPath,
} from './lib/fixture.mjs';

// An installed application under a root with a blank, as a real install root would be.
const ROOT = 'C:\\users\\Home Office\\AppData\\Local\\TovraSoft\\HouseRentManagement';
const LAUNCHER = `${ROOT}\\TovraHouseRentManagement.exe`;
const PAGE_URL = 'file://C:/users/Home%20Office/AppData/Local/TovraSoft/HouseRentManagement/app/index.html';
const BROWSER_ARGS = [
  `--app=${PAGE_URL}`,
  '--window-size=1306,698', // the 1366 x 768 test screen
  '--window-position=30,35',
  `--user-data-dir=${ROOT}\\browser-profile`,
  '--disable-features=Translate,TranslateUI',
  '--no-first-run',
];
const BASE_ENV = { 'ProgramFiles(x86)': PROGRAM_FILES_X86, LOCALAPPDATA: 'C:\\LAD', TOVRA_RECORD_DIR: RECORDS };
const PF64 = PROGRAM_FILES;
const PF86 = PROGRAM_FILES_X86;

let wine;

before(async () => {
  wine = await WineSession.start();
  wine.install(path.join(WINDOWS_BUILD, 'launcher/launcher.exe'), LAUNCHER);
  fs.mkdirSync(wine.unixPath(`${ROOT}\\app`), { recursive: true });
  fs.writeFileSync(wine.unixPath(`${ROOT}\\app\\index.html`), '<!doctype html><title>t</title>');
  fakeSystemPrograms(wine);
});

after(async () => {
  await wine?.stop();
});

// Puts stand-in browsers at the given Windows paths and nowhere else.
function browsersAt(...places) {
  for (const folder of [`${PF64}\\Microsoft\\Edge`, `${PF64}\\Google`, `${PF86}\\Microsoft\\Edge`, `${PF86}\\Google`,
    'C:\\LAD', 'C:\\cwd']) {
    fs.rmSync(wine.unixPath(folder), { recursive: true, force: true });
  }
  for (const place of places) wine.install(RECORD_ARGS_EXE, place);
}

// Runs the launcher; resolves with its exit status and the boxes it showed.
async function launch({ env = BASE_ENV, cwd = wine.unixPath('C:\\') } = {}) {
  await wine.settle();
  clearRecords(wine);
  const run = wine.start(LAUNCHER, { env, cwd });
  return { status: await run.exited, boxes: run.boxes(), output: run.output() };
}

test('Edge and Chrome are looked for in their order of preference', async () => {
  fs.mkdirSync(wine.unixPath('C:\\cwd'), { recursive: true });
  const cases = [
    { name: 'Edge in both program folders', at: [`${PF86}\\${EDGE}`, `${PF64}\\${EDGE}`], used: `${PF86}\\${EDGE}` },
    { name: 'Edge only for the user', at: [`C:\\LAD\\${EDGE}`, `${PF64}\\${CHROME}`], used: `C:\\LAD\\${EDGE}` },
    { name: 'Chrome in both', at: [`${PF86}\\${CHROME}`, `${PF64}\\${CHROME}`], used: `${PF64}\\${CHROME}` },
    { name: 'Chrome 32-bit only', at: [`${PF86}\\${CHROME}`], used: `${PF86}\\${CHROME}` },
    { name: 'no 32-bit folder variable', at: [`${PF64}\\${EDGE}`], used: `${PF64}\\${EDGE}`,
      env: { ...BASE_ENV, 'ProgramFiles(x86)': null } },
    { name: 'no 32-bit folder variable, Edge beside the working folder', at: [`C:\\cwd\\${EDGE}`, `${PF64}\\${EDGE}`],
      used: EDGE, env: { ...BASE_ENV, 'ProgramFiles(x86)': null }, cwd: 'C:\\cwd' },
  ];
  for (const c of cases) {
    browsersAt(...c.at);
    if (c.cwd) fs.mkdirSync(wine.unixPath(c.cwd), { recursive: true });
    const { status, boxes } = await launch({ env: c.env, cwd: c.cwd && wine.unixPath(c.cwd) });
    assert.equal(status, 0, c.name);
    assert.deepEqual(boxes, [], c.name);
    const program = path.basename(c.used.replaceAll('\\', '/'));
    await wine.waitForFile(recordPath(wine, program));
    const record = recordOf(wine, program);
    assert.deepEqual(record.args, [c.used, ...BROWSER_ARGS], c.name);
    // The profile path holds a blank: it reaches the browser as one quoted argument.
    assert.ok(record.commandLine.includes(`"--user-data-dir=${ROOT}\\browser-profile"`), c.name);
  }
});

test('Without a browser the page goes to the default browser', async () => {
  browsersAt();
  const { status, boxes, output } = await launch();
  assert.equal(status, 0, output);
  assert.deepEqual(boxes, []);
  await wine.waitForFile(recordPath(wine, 'rundll32.exe'));
  assert.deepEqual(recordOf(wine, 'rundll32.exe').args.slice(1), ['url.dll,FileProtocolHandler', PAGE_URL]);
});

test('Missing page: a box, and no browser', async () => {
  browsersAt(`${PF86}\\${EDGE}`);
  const page = wine.unixPath(`${ROOT}\\app\\index.html`);
  const saved = fs.readFileSync(page);
  fs.rmSync(page);
  try {
    clearRecords(wine);
    await wine.settle();
    const run = wine.start(LAUNCHER, { env: BASE_ENV });
    const box = await wine.waitForBox(LAUNCHER_CAPTION);
    await wine.screenshot(path.join(WINDOWS_BUILD, 'tests/launcher-missing-page.png'));
    await wine.press(box, 'Return');
    assert.equal(await run.exited, 0);
    assert.deepEqual(run.boxes(), [
      { owner: 0, text: 'Application files not found. Please reinstall the app.', caption: LAUNCHER_CAPTION, flags: 0x40 },
    ]);
    await wine.settle();
    assert.equal(recordOf(wine, 'msedge.exe'), null);
  } finally {
    fs.writeFileSync(page, saved);
  }
});

test('A browser that cannot start is reported', async () => {
  browsersAt();
  // A folder where the program should be exists, but cannot be started.
  fs.mkdirSync(wine.unixPath(`${PF86}\\${EDGE}`), { recursive: true });
  await wine.settle();
  const run = wine.start(LAUNCHER, { env: BASE_ENV });
  await wine.press(await wine.waitForBox(LAUNCHER_CAPTION), 'Return');
  assert.equal(await run.exited, 0);
  assert.deepEqual(run.boxes(), [
    { owner: 0, text: 'Could not open the desktop app.', caption: LAUNCHER_CAPTION, flags: 0x40 },
  ]);
});
