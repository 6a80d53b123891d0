/*
 * Money counted in whole paisa. Stored amounts stay plain taka numbers (12000, 5100.11); adding
 * them as they are leaves binary fractions behind (5000.10 + 100.01 − 5100.11 is 9.09e-13, not 0),
 * so sums and differences of amounts go through paisa, which are whole numbers and add exactly.
 *
 *   toPaisa(value)    a stored amount as a whole number of paisa: 5100.11 → 510011. A missing,
 *                     empty or unreadable value (a hand-edited file) counts 0.
 *   fromPaisa(paisa)  paisa back to taka as stored: 510011 → 5100.11.
 *   roundMoney(value) a taka amount rounded to whole paisa, as it is stored and shown.
 *   sumMoney(list)    the exact sum of taka amounts, in taka; a term is read as by toPaisa.
 *                     A difference is a sum with a negated term: sumMoney([charges, -paid]).
 *   inputAmount(value) a stored amount as an amount field shows it: rounded to paisa, or empty.
 */
import { isBlank, recordAmount } from './values.js';

// x * 100 may land a hair under the half it means (1.005 * 100 is 100.49999999999999): fifteen
// significant digits drop that noise before rounding. Halves round away from zero, so a
// negative amount rounds as its positive counterpart.
export function toPaisa(value) {
  // Nearly every stored amount is whole taka: the quick path keeps long accounts fast.
  if (Number.isSafeInteger(value)) return value === 0 ? 0 : value * 100;
  const hundredfold = Number((recordAmount(value) * 100).toPrecision(15));
  const paisa = Math.sign(hundredfold) * Math.round(Math.abs(hundredfold));
  return paisa === 0 ? 0 : paisa;
}

export function fromPaisa(paisa) {
  return paisa / 100;
}

export function roundMoney(value) {
  return fromPaisa(toPaisa(value));
}

export function sumMoney(list) {
  return fromPaisa(list.reduce((total, value) => total + toPaisa(value), 0));
}

// A stored amount as an amount field shows it for editing, rounded to paisa so that the field's
// reader takes it back (a sum may carry a binary fraction); a missing or unreadable one leaves
// the field empty, which reads as 0.
export function inputAmount(value) {
  return isBlank(value) || !Number.isFinite(Number(value)) ? '' : roundMoney(value);
}
