// Workbooks read back by Debian's LibreOffice (headless soffice): every sheet of each file as CSV in
// UTF-8, cells as shown (a date with its format), text cells quoted and numbers bare, so the reader
// tells the cell's type. A profile of its own keeps it apart from any other soffice running.
import { execFile } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { parse } from 'csv-parse/sync';

const run = promisify(execFile);

// Field separator ",", text delimiter '"', UTF-8 (76), from line 1, no column formats, default
// language, quote every text cell, -, save cells as shown, no formulas, -, every sheet (-1).
const CSV_FILTER = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,true,false,false,-1';

// A cell that LibreOffice holds as a number (or a date, which is a number with a date format) is
// read as "#" and what it shows; a text cell as its text.
const cellOf = (value, context) => (context.quoting || value === '' ? value : `#${value}`);

// For each file: { [sheet name]: rows }.
export async function readWithLibreOffice(files) {
  const dir = await mkdtemp(join(tmpdir(), 'tovra-soffice-'));
  try {
    const profile = pathToFileURL(join(dir, 'profile')).href;
    await run('soffice', [`-env:UserInstallation=${profile}`, '--headless', '--norestore', '--convert-to', CSV_FILTER,
      '--outdir', join(dir, 'out'), ...files], { timeout: 120000 });
    const written = await readdir(join(dir, 'out'));
    const books = [];
    for (const file of files) {
      const stem = basename(file).replace(/\.xlsx$/, '');
      const sheets = {};
      for (const name of written.filter((entry) => entry.startsWith(`${stem}-`) && entry.endsWith('.csv')).sort()) {
        const text = await readFile(join(dir, 'out', name), 'utf8');
        sheets[name.slice(stem.length + 1, -4)] = parse(text, { cast: cellOf, relax_column_count: true });
      }
      books.push(sheets);
    }
    return books;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}
