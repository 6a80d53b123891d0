// The Excel workbook of the large document's longest lists (24,000 payments, 24,000 utility bills)
// and of its 1,000 tenants (the widest list), written in node from the rows the download takes, next
// to the CSV file of the same rows (its text encoded as UTF-8, as the browser stores it).
import { largeDocument } from './lib/large-document.mjs';
import { cloneSeed } from '../webapp/src/logic/seed.js';
import { exportSheet } from '../webapp/src/logic/export-columns.js';
import { csvText } from '../webapp/src/logic/csv.js';
import { xlsxBytes } from '../webapp/src/logic/xlsx.js';

const ROUNDS = 7;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The median time of `write` and the size of what it gives; the two writers take turns, so that a
// busy machine weighs on both alike.
function timed(writers) {
  const times = writers.map(() => []);
  const sizes = [];
  for (let round = 0; round < ROUNDS; round++) {
    writers.forEach((write, i) => {
      const started = performance.now();
      sizes[i] = write().length;
      times[i].push(performance.now() - started);
    });
  }
  return times.map((list, i) => ({ ms: median(list), bytes: sizes[i] }));
}

const doc = largeDocument(cloneSeed());
const encoder = new TextEncoder();
for (const [key, listed] of [['payments', doc.payments], ['utilities', doc.utilities], ['tenants', doc.tenants]]) {
  const sheet = exportSheet(key, listed);
  const [csv, xlsx] = timed([() => encoder.encode(csvText(sheet.rows)), () => xlsxBytes([sheet])]);
  const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
  console.log(`${`${key} (${listed.length} rows):`.padEnd(26)}xlsx ${xlsx.ms.toFixed(0).padStart(5)} ms ${mb(xlsx.bytes).padStart(9)}   `
    + `csv ${csv.ms.toFixed(0).padStart(5)} ms ${mb(csv.bytes).padStart(9)}   ${(xlsx.ms / csv.ms).toFixed(2)}x the CSV's time`);
}
