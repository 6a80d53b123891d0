// Figures worked out from the current document (the running accounts and what the dashboard lists
// of them), each kept until the document changes, the month turns or another building is chosen:
// switching between the dashboard, the reports and a statement reuses them. The accounts are those
// of every lease, whatever the building (a tenant's payments find their lease among all of them);
// the figures listed from them are the chosen building's, kept apart per building.
import { ledger } from '../logic/ledger.js';
import { monthKey } from '../logic/dates.js';
import { increaseDue } from '../logic/rent-increase.js';
import { duesList, rentStatusRows } from '../logic/reports.js';
import { currentDoc, documentRevision } from './document.js';
import { chosenBuilding, shownActiveLeases, shownRecords } from './building-choice.js';

const kept = new Map();

function keptFigure(name, month, building, make) {
  const doc = currentDoc();
  const revision = documentRevision();
  const key = `${name}\u0000${building}`;
  const known = kept.get(key);
  if (known && known.doc === doc && known.revision === revision && known.month === month) return known.value;
  const value = make(doc, month);
  kept.set(key, { doc, revision, month, value });
  return value;
}

// Every lease's account, by lease id.
export function currentAccounts(month) {
  return keptFigure('accounts', month, '', ledger);
}

// The accounts of the chosen building's leases; all of them under "All buildings".
export function shownAccounts(month) {
  const building = chosenBuilding();
  if (!building) return currentAccounts(month);
  return keptFigure('shownAccounts', month, building, () => {
    const all = currentAccounts(month);
    const shown = new Map();
    for (const lease of shownRecords('leases')) if (all.has(lease.id)) shown.set(lease.id, all.get(lease.id));
    return shown;
  });
}

// The active leases with where each stands this month, those owing first.
export function currentRentStatus(month) {
  return keptFigure('rentStatus', month, chosenBuilding(), () => rentStatusRows(shownActiveLeases(), currentAccounts(month), month));
}

// The accounts with money owed, oldest debt first.
export function currentDues(month) {
  return keptFigure('dues', month, chosenBuilding(), () => duesList(shownAccounts(month)));
}

// The rent increases due this month, one per lease whose rule proposes one.
export function currentIncreases(month) {
  return keptFigure('increases', month, chosenBuilding(), () => shownActiveLeases().map((lease) => increaseDue(lease, month)).filter(Boolean));
}

// After a change the accounts are worked out again while the page is idle, so that the dashboard or
// the reports opened next draw at once. One pending run; a later change replaces it.
let pending = 0;

export function prepareAccounts() {
  if (typeof requestIdleCallback !== 'function') return;
  if (pending) cancelIdleCallback(pending);
  pending = requestIdleCallback(() => {
    pending = 0;
    try {
      currentRentStatus(monthKey());
    } catch (e) {
      // A document that no account can be worked out of fails where it is drawn, with its message.
    }
  });
}
