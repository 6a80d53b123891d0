// Which active leases are due for a month: a lease is due while its tenant has no payment for it.

// The first payment of each tenant for the month, in stored order, found in one pass rather than
// searching thousands of payments once per lease.
export function monthPaymentsByTenant(payments, month) {
  const found = new Map();
  payments.forEach((payment) => {
    if (payment.month === month && !found.has(payment.tenantId)) found.set(payment.tenantId, payment);
  });
  return found;
}

export function isDue(lease, paidBy) {
  return !paidBy.has(lease.tenantId);
}

export function dueCount(leases, paidBy) {
  return leases.filter((lease) => isDue(lease, paidBy)).length;
}
