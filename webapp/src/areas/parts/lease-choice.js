// Records made for a tenancy pick one of the active leases and copy its tenant and unit (and the
// unit's id, where the lease has it). The chosen building's leases are offered first.
import { html } from '../../logic/html.js';
import { digitsText } from '../../logic/format.js';
import { PROBLEMS } from '../../logic/checks.js';
import { activeLeases } from '../../store/document.js';
import { buildingOf, proposedFirst, severalBuildings } from '../../store/building-choice.js';
import { textIn } from '../../ui/dom.js';
import { choiceOption } from '../../ui/builders.js';
import { formCheck } from '../../ui/form-check.js';

export function offeredLeaseOptions() {
  const named = severalBuildings();
  return proposedFirst(activeLeases(), buildingOf).map((lease) => {
    const building = named ? buildingOf(lease) : '';
    return choiceOption(lease.id, `${lease.tenant} • ${digitsText(lease.unit)}${building ? ` • ${building}` : ''}`);
  });
}

// The active lease chosen in a form's list, or nothing when none is.
export function pickedLease(id) {
  const chosen = textIn(id);
  return activeLeases().find((lease) => lease.id === chosen);
}

// The records of a tenancy name an active lease; without one the form says so and stores nothing.
export function chosenLease(id) {
  const check = formCheck();
  const lease = pickedLease(id);
  if (!lease) check.note(id, PROBLEMS.noLease);
  return check.passed() ? lease : null;
}

// The unit's id a record copies from its lease: only a lease made since units carry it has one.
export function leaseUnitLink(lease) {
  return typeof lease.unitId === 'string' && lease.unitId ? { unitId: lease.unitId } : {};
}

export function copiedTenantCell(record) {
  return html`<td>${record.tenant}<br><small>${digitsText(record.unit)}</small></td>`;
}
