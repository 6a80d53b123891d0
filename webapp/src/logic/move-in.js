/*
 * What a lease brings in at its start: an opening balance for a tenant who already lived there
 * (`opening`, read by the ledger as brought forward), and the receipt of the deposit and advance
 * received when the tenant moved in (`moveInReceipt` { serial, date, deposit, advance, method }),
 * which takes the next receipt serial like a payment and counts in no month's collections: the
 * money is held against the end of the lease, as the settlement takes it.
 */
import { giveReceiptSerial } from './receipt-serials.js';
import { isPlainRecord, recordAmount } from './values.js';
import { sumMoney } from './money.js';

// The opening balance as stored from the form: owed (`kind` 'owed') or an advance held ('advance')
// as of `date`; 0 when the tenant is paid up to then.
export function openingBalance(kind, amount, date, note) {
  return { amount: kind === 'advance' && amount > 0 ? -amount : amount, date, note };
}

// Gives the lease its move-in receipt, with the next serial of this device's receipt series.
export function issueMoveInReceipt(doc, lease, { date, method, series = '' }) {
  const received = sumMoney([lease.deposit, lease.advance]);
  if (!(received > 0)) return null;
  const receipt = { serial: 0, date, deposit: recordAmount(lease.deposit), advance: recordAmount(lease.advance), method };
  giveReceiptSerial(doc, receipt, series);
  lease.moveInReceipt = receipt;
  return lease.moveInReceipt;
}

// The stored move-in receipt, read defensively; null when the lease has none.
export function moveInReceiptOf(lease) {
  const kept = isPlainRecord(lease) ? lease.moveInReceipt : null;
  if (!isPlainRecord(kept)) return null;
  const deposit = recordAmount(kept.deposit);
  const advance = recordAmount(kept.advance);
  return {
    serial: kept.serial, ...(typeof kept.serialSeries === 'string' && kept.serialSeries !== '' ? { serialSeries: kept.serialSeries } : {}), date: typeof kept.date === 'string' ? kept.date : '', deposit, advance,
    total: sumMoney([deposit, advance]), method: typeof kept.method === 'string' ? kept.method : ''
  };
}
