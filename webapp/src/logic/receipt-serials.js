// Receipt serial numbers: 1, 2, 3… in the order payments are made, never given twice, even after a
// payment is deleted. The document keeps the last serial given in `lastReceiptSerial`. Payments
// made before serials existed keep the receipt number they were printed with: their `id`.
import { recordAmount } from './values.js';

function highestSerial(doc) {
  let highest = recordAmount(doc.lastReceiptSerial);
  for (const payment of Array.isArray(doc.payments) ? doc.payments : []) {
    if (payment && Number.isInteger(payment.serial) && payment.serial > highest) highest = payment.serial;
  }
  // Deposit and advance receipts of leases share the series.
  for (const lease of Array.isArray(doc.leases) ? doc.leases : []) {
    const serial = lease && lease.moveInReceipt && lease.moveInReceipt.serial;
    if (Number.isInteger(serial) && serial > highest) highest = serial;
  }
  return highest;
}

// Takes the next serial and records it as given.
export function takeReceiptSerial(doc) {
  const serial = highestSerial(doc) + 1;
  doc.lastReceiptSerial = serial;
  return serial;
}

// The number a payment's receipt is printed with.
export function receiptNumber(payment) {
  return Number.isInteger(payment.serial) ? payment.serial : payment.id;
}
