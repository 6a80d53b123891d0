// Figures worked out from the current document (the running accounts and what the dashboard lists
// of them), each kept until the document changes or the month turns: switching between the
// dashboard, the reports and a statement reuses them.
import { ledger } from '../logic/ledger.js';
import { monthKey } from '../logic/dates.js';
import { increaseDue } from '../logic/rent-increase.js';
import { duesList, rentStatusRows } from '../logic/reports.js';
import { activeLeases, currentDoc, documentRevision } from './document.js';

const kept = new Map();

function keptFigure(name, month, make) {
  const doc = currentDoc();
  const revision = documentRevision();
  const known = kept.get(name);
  if (known && known.doc === doc && known.revision === revision && known.month === month) return known.value;
  const value = make(doc, month);
  kept.set(name, { doc, revision, month, value });
  return value;
}

export function currentAccounts(month) {
  return keptFigure('accounts', month, ledger);
}

// The active leases with where each stands this month, those owing first.
export function currentRentStatus(month) {
  return keptFigure('rentStatus', month, () => rentStatusRows(activeLeases(), currentAccounts(month), month));
}

// The accounts with money owed, oldest debt first.
export function currentDues(month) {
  return keptFigure('dues', month, () => duesList(currentAccounts(month)));
}

// The rent increases due this month, one per lease whose rule proposes one.
export function currentIncreases(month) {
  return keptFigure('increases', month, () => activeLeases().map((lease) => increaseDue(lease, month)).filter(Boolean));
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
