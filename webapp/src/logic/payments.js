// Recording a payment: its receipt serial and the figures its receipt prints from then on.
import { keptReceiptFigures } from './ledger.js';
import { giveReceiptSerial } from './receipt-serials.js';

// Adds `payment` to the document with the next serial of this device's receipt series
// (logic/receipt-serials.js) and the receipt's figures, as of the month `currentMonth`. A payment of
// no lease keeps no figures: its receipt shows what is written on it.
export function recordPayment(doc, payment, currentMonth, series = '') {
  if (!Array.isArray(doc.payments)) doc.payments = [];
  giveReceiptSerial(doc, payment, series);
  doc.payments.push(payment);
  const figures = keptReceiptFigures(doc, payment, currentMonth);
  if (figures) payment.receiptFigures = figures;
  else delete payment.receiptFigures;
  return payment;
}
