// Agreement numbers: each names one lease. Two numbers are the same when they read the same after
// trimming, with Bengali (and full-width) digits read as 0–9, so "AGR-২০২৬-০০১ " is "AGR-2026-001".
import { westernDigits } from './digits.js';

// The form in which numbers are compared; '' for a lease without a number.
export function agreementKey(number) {
  return number === undefined || number === null ? '' : westernDigits(number).trim();
}

// The lease that already holds `number`, or undefined. An empty number names no lease.
export function agreementHolder(leases, number) {
  const key = agreementKey(number);
  if (key === '') return undefined;
  return leases.find((lease) => lease && typeof lease === 'object' && agreementKey(lease.agreementNo) === key);
}

// Why `number` cannot be stored for a new lease: the lease that holds it, named by tenant and unit.
export function agreementNoProblem(leases, number) {
  const holder = agreementHolder(leases, number);
  if (!holder) return null;
  const [tenant, unit] = [holder.tenant || '—', holder.unit || '—'];
  return [`এই চুক্তি নম্বর আগেই ${tenant} (${unit})-এর চুক্তিতে দেওয়া আছে`,
    `This agreement number is already given to the agreement of ${tenant} (${unit})`];
}

// The agreement number a new lease form proposes: AGR, the local year and the count of leases plus
// one, or the next count past it that no lease holds (a deleted lease leaves fewer leases than
// numbers given, and a number may have been typed by hand).
export function proposedAgreementNo(leases, year) {
  const used = new Set(leases.filter((lease) => lease && typeof lease === 'object').map((lease) => agreementKey(lease.agreementNo)));
  let count = leases.length;
  let number;
  do {
    count += 1;
    number = `AGR-${year}-${String(count).padStart(3, '0')}`;
  } while (used.has(number));
  return number;
}
