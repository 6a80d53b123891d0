// Recording a payment: its receipt serial and the figures its receipt prints from then on.
import { keptReceiptFigures } from './ledger.js';
import { takeReceiptSerial } from './receipt-serials.js';

// Adds `payment` to the document with the next serial and the receipt's figures, as of the month
// `currentMonth`. A payment of no lease keeps no figures: its receipt shows what is written on it.
export function recordPayment(doc, payment, currentMonth) {
  if (!Array.isArray(doc.payments)) doc.payments = [];
  payment.serial = takeReceiptSerial(doc);
  doc.payments.push(payment);
  const figures = keptReceiptFigures(doc, payment, currentMonth);
  if (figures) payment.receiptFigures = figures;
  else delete payment.receiptFigures;
  return payment;
}
