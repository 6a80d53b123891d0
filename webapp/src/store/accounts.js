// The running accounts of the current document, worked out once per change of the document and
// month: switching between the dashboard, the reports and a statement reuses them.
import { ledger } from '../logic/ledger.js';
import { currentDoc, documentRevision } from './document.js';

let kept = null;

export function currentAccounts(month) {
  const doc = currentDoc();
  const revision = documentRevision();
  if (!kept || kept.doc !== doc || kept.revision !== revision || kept.month !== month) {
    kept = { doc, revision, month, accounts: ledger(doc, month) };
  }
  return kept.accounts;
}
