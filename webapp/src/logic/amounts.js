// Totals of payments and utility bills, and the amounts the rent form proposes.
import { isBlank, recordAmount } from './values.js';
import { monthIndex } from './months.js';
import { rentByMonth } from './rent-increase.js';

// A term missing from a record makes the sum NaN, which `money` shows as 0.
export function paymentTotal(payment) {
  return Number(payment.rent) + Number(payment.service) + Number(payment.utility) + Number(payment.other) - Number(payment.discount);
}

export function billTotal(bill) {
  return Number(bill.electric) + Number(bill.gas) + Number(bill.water) + Number(bill.service) + Number(bill.other);
}

// The rent form takes the service charge from the agreement, so the bill's own is left out here.
export function billUtility(bill) {
  return Number(bill.electric) + Number(bill.gas) + Number(bill.water) + Number(bill.other);
}

export function leaseMonthlyTotal(lease) {
  return recordAmount(lease.monthlyRent) + recordAmount(lease.serviceCharge);
}

// The rent of a lease in a month: before a confirmed increase, the rent it had then.
function rentIn(lease, month) {
  const index = monthIndex(month);
  return Array.isArray(lease.rentChanges) && index !== null ? rentByMonth(lease)(index) : lease.monthlyRent;
}

// What the rent form fills in for a lease and month: rent and service from the agreement, the
// utility from the tenant's first bill of that month (none: 0), and their sum as the amount paid.
// A value that is not a number leaves its input empty, which the sum reads as 0.
export function proposedPayment(lease, month, bills) {
  const bill = bills.find((record) => record.tenantId === lease.tenantId && record.month === month);
  const rent = rentIn(lease, month);
  const service = lease.serviceCharge;
  const utility = bill ? billUtility(bill) : 0;
  return { rent, service, utility, paid: inputNumber(rent) + inputNumber(service) + inputNumber(utility) };
}

// The number an amount input holds once given a value: empty and unreadable values hold 0.
export function inputNumber(value) {
  const number = Number(value);
  return isBlank(value) || !Number.isFinite(number) ? 0 : number;
}
