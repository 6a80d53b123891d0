// Receipt series: the first device's plain numbers stay as they were; a joined device numbers its own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { giveReceiptSerial, receiptNumber, takeReceiptSerial } from '../../webapp/src/logic/receipt-serials.js';
import { recordPayment } from '../../webapp/src/logic/payments.js';
import { issueMoveInReceipt } from '../../webapp/src/logic/move-in.js';
import { recordConflicts } from '../../webapp/src/logic/record-rules.js';

const stored = () => ({
  lastReceiptSerial: 6,
  payments: [{ id: 'RC-OLD' }, { id: 'P-1', serial: 5 }, { id: 'P-2', serial: 2, serialSeries: 'A' }, { id: 'P-3', serial: 7, serialSeries: 'B' }],
  leases: [{ id: 'L-1', moveInReceipt: { serial: 3, serialSeries: 'A' } }, { id: 'L-2', moveInReceipt: { serial: 4 } }],
  lastReceiptSerials: { A: 1 }
});

test('each series counts on from its own highest serial', () => {
  const cases = [
    ['', 7, { lastReceiptSerial: 7 }],
    ['A', 4, { lastReceiptSerials: { A: 4 } }],
    ['B', 8, { lastReceiptSerials: { A: 1, B: 8 } }],
    ['C', 1, { lastReceiptSerials: { A: 1, C: 1 } }]
  ];
  for (const [series, serial, kept] of cases) {
    const doc = stored();
    assert.equal(takeReceiptSerial(doc, series), serial, series);
    for (const [name, value] of Object.entries(kept)) assert.deepEqual(doc[name], value, series);
  }
  const counted = { payments: [], lastReceiptSerials: { A: 9 } };
  assert.equal(takeReceiptSerial(counted, 'A'), 10, 'a series never gives a serial again after a delete');
});

test('receipt numbers print the series before the serial; plain ones as before', () => {
  const table = [
    [{ id: 'RC-OLD' }, 'RC-OLD'],
    [{ id: 'P-1', serial: 5 }, 5],
    [{ id: 'P-1', serial: 5, serialSeries: '' }, 5],
    [{ id: 'P-2', serial: 2, serialSeries: 'A' }, 'A2'],
    [{ serial: 12, serialSeries: 'AB' }, 'AB12']
  ];
  for (const [receipt, number] of table) assert.equal(receiptNumber(receipt), number);
});

test('payments and move-in receipts take the series of the device that makes them', () => {
  const doc = stored();
  const plain = recordPayment(doc, { id: 'P-4', paid: 10 }, '2026-12');
  assert.deepEqual([plain.serial, plain.serialSeries, receiptNumber(plain)], [7, undefined, 7]);
  const lettered = recordPayment(doc, { id: 'P-5', paid: 10 }, '2026-12', 'A');
  assert.deepEqual([lettered.serial, lettered.serialSeries, receiptNumber(lettered)], [4, 'A', 'A4']);
  const lease = { id: 'L-3', deposit: 1000, advance: 0 };
  const receipt = issueMoveInReceipt(doc, lease, { date: '2026-12-01', method: 'cash', series: 'B' });
  assert.equal(receiptNumber(receipt), 'B8');
  const older = issueMoveInReceipt(doc, { id: 'L-4', deposit: 10 }, { date: '2026-12-01', method: 'cash' });
  assert.deepEqual(Object.keys(older), ['serial', 'date', 'deposit', 'advance', 'method']);
  const receiptOfA = {};
  assert.equal(giveReceiptSerial(doc, receiptOfA, 'A'), 5);
  assert.equal(receiptNumber(receiptOfA), 'A5');
});

test('the same serial in two series is no duplicate; in one series it is', () => {
  const doc = { payments: [{ id: 'P-1', serial: 1 }, { id: 'P-2', serial: 1, serialSeries: 'A' }, { id: 'P-3', serial: 2, serialSeries: 'A' }, { id: 'P-4', serial: 2, serialSeries: 'A' }], leases: [], units: [] };
  const duplicates = recordConflicts(doc).filter((conflict) => conflict.kind === 'duplicate-serial');
  assert.deepEqual(duplicates.map((conflict) => [conflict.ids, conflict.text[1]]), [[['P-3', 'P-4'], 'Receipt number A2 is given to more than one receipt']]);
});
