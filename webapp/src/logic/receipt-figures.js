// The figures a receipt kept at its save (`receiptFigures` of a payment), read back from a stored
// document that may come from a hand-edited file: a missing or unreadable figure counts 0, and a
// payment saved before receipts kept their figures has none (null).
import { isPlainRecord, recordAmount } from './values.js';

const CHARGES = ['rent', 'service', 'utility', 'other', 'discount'];

export function storedReceiptFigures(payment) {
  const kept = isPlainRecord(payment) ? payment.receiptFigures : null;
  if (!isPlainRecord(kept)) return null;
  const charges = isPlainRecord(kept.charges) ? kept.charges : {};
  return {
    previous: recordAmount(kept.previous),
    charges: Object.fromEntries(CHARGES.map((key) => [key, recordAmount(charges[key])])),
    billed: recordAmount(kept.billed),
    payable: recordAmount(kept.payable),
    received: recordAmount(kept.received),
    remaining: recordAmount(kept.remaining)
  };
}
