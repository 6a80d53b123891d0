// What the dashboard and the reports both show: a lease's title line, a label beside its figure,
// and how many leases owe.
import { html } from '../../logic/html.js';
import { digitsText } from '../../logic/format.js';

export function leaseTitle(lease) {
  return html`<b>${lease.tenant} • ${digitsText(lease.unit)}</b>`;
}

export function rowline(left, right) {
  return html`<div class="rowline"><div>${left}</div>${right}</div>`;
}

export const owing = (leases, accounts) => leases.filter((lease) => {
  const account = accounts.get(lease.id);
  return account && account.balance > 0;
}).length;
