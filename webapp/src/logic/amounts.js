// Totals of payments and utility bills, and the amounts the rent form proposes.
import { isBlank, recordAmount } from './values.js';
import { monthIndex } from './months.js';
import { rentByMonth } from './rent-increase.js';
import { sumMoney } from './money.js';

// A term missing from a record makes the sum NaN, which `money` shows as 0; the rest add in paisa.
function exactSum(terms) {
  const numbers = terms.map(Number);
  return numbers.some(Number.isNaN) ? NaN : sumMoney(numbers);
}

export function paymentTotal(payment) {
  return exactSum([payment.rent, payment.service, payment.utility, payment.other, -payment.discount]);
}

export function billTotal(bill) {
  return exactSum([bill.electric, bill.gas, bill.water, bill.service, bill.other]);
}

// The rent form takes the service charge from the agreement, so the bill's own is left out here.
export function billUtility(bill) {
  return exactSum([bill.electric, bill.gas, bill.water, bill.other]);
}

export function leaseMonthlyTotal(lease) {
  return sumMoney([recordAmount(lease.monthlyRent), recordAmount(lease.serviceCharge)]);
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
  return { rent, service, utility, paid: sumMoney([inputNumber(rent), inputNumber(service), inputNumber(utility)]) };
}

// The number an amount input holds once given a value: empty and unreadable values hold 0.
export function inputNumber(value) {
  const number = Number(value);
  return isBlank(value) || !Number.isFinite(number) ? 0 : number;
}
