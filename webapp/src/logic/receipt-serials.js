/*
 * Receipt serial numbers: 1, 2, 3… in the order payments are made, never given twice, even after a
 * payment is deleted. The document keeps the last serial given in `lastReceiptSerial`. Payments
 * made before serials existed keep the receipt number they were printed with: their `id`.
 *
 * Devices that sync one account number their receipts apart, so two of them offline never print the
 * same number: the first device keeps the plain series (''), each device that joins later has a
 * series letter of its own ("A", "B", … "AA") and numbers A1, A2, …. A receipt of a series names it
 * in `serialSeries`; the last serial given per series is kept in `lastReceiptSerials` { A: 12 }.
 * Records without `serialSeries` are of the plain series, as every receipt stored before was.
 */
import { isPlainRecord, recordAmount } from './values.js';

export const seriesOf = (receipt) => (isPlainRecord(receipt) && typeof receipt.serialSeries === 'string' ? receipt.serialSeries : '');

// Every receipt that holds a serial: payments, and the deposit and advance receipts of leases.
export function serialReceipts(doc) {
  const receipts = [];
  for (const payment of Array.isArray(doc.payments) ? doc.payments : []) {
    if (isPlainRecord(payment) && Number.isInteger(payment.serial)) receipts.push(payment);
  }
  for (const lease of Array.isArray(doc.leases) ? doc.leases : []) {
    const receipt = isPlainRecord(lease) ? lease.moveInReceipt : null;
    if (isPlainRecord(receipt) && Number.isInteger(receipt.serial)) receipts.push(receipt);
  }
  return receipts;
}

function lastGiven(doc, series) {
  if (series === '') return recordAmount(doc.lastReceiptSerial);
  const kept = isPlainRecord(doc.lastReceiptSerials) ? doc.lastReceiptSerials[series] : undefined;
  return recordAmount(kept);
}

function highestSerial(doc, series) {
  let highest = lastGiven(doc, series);
  for (const receipt of serialReceipts(doc)) if (seriesOf(receipt) === series && receipt.serial > highest) highest = receipt.serial;
  return highest;
}

// Takes the next serial of `series` and records it as given. The caller marks a receipt of a
// series other than '' with `serialSeries`.
export function takeReceiptSerial(doc, series = '') {
  const serial = highestSerial(doc, series) + 1;
  if (series === '') doc.lastReceiptSerial = serial;
  else doc.lastReceiptSerials = { ...(isPlainRecord(doc.lastReceiptSerials) ? doc.lastReceiptSerials : {}), [series]: serial };
  return serial;
}

// The serial of the next receipt of `series`, written on `receipt` (with its series when not '').
export function giveReceiptSerial(doc, receipt, series = '') {
  receipt.serial = takeReceiptSerial(doc, series);
  if (series === '') delete receipt.serialSeries;
  else receipt.serialSeries = series;
  return receipt.serial;
}

// The number a payment's (or a move-in) receipt is printed with: the series and the serial.
export function receiptNumber(payment) {
  if (!Number.isInteger(payment.serial)) return payment.id;
  const series = seriesOf(payment);
  return series === '' ? payment.serial : `${series}${payment.serial}`;
}
