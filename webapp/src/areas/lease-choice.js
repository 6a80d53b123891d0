// Records made for a tenancy pick one of the active leases and copy its tenant and unit.
import { html } from '../logic/html.js';
import { activeLeases } from '../store/document.js';
import { textIn } from '../ui/dom.js';
import { choiceOption } from '../ui/builders.js';

export function offeredLeaseOptions() {
  return activeLeases().map((lease) => choiceOption(lease.id, `${lease.tenant} • ${lease.unit}`));
}

// The active lease chosen in a form's list, or nothing when none is.
export function pickedLease(id) {
  const chosen = textIn(id);
  return activeLeases().find((lease) => lease.id === chosen);
}

export function copiedTenantCell(record) {
  return html`<td>${record.tenant}<br><small>${record.unit}</small></td>`;
}
