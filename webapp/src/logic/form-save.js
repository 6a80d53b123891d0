/*
 * A form's save when another window may have changed the same record meanwhile.
 *
 * The form writes only the fields the person changed against the record as the form opened
 * (`opened`); the merge keeps the other window's values for every other field. `current` is the
 * record as it is now (null when another window deleted it): the fields it changed since the form
 * opened are `changedElsewhere`, which the form names ("changed in another window"); those both
 * changed are `bothChanged`, where the later stamp stands, and that is this save's, made after the
 * other window's change arrived.
 *
 * The other side learns of its lost values from the merge's report: `lostValues` picks from it the
 * values this window or device wrote that a later change replaced, or that arrived too late.
 */
import { parseStamp } from './hlc.js';
import { diffRecord } from './operations.js';
import { hasOwn } from './values.js';

export function formSave(opened, current, edited) {
  const fields = diffRecord(opened, edited);
  const changedElsewhere = current ? Object.keys(diffRecord(opened, current)) : [];
  return { fields, changedElsewhere, bothChanged: changedElsewhere.filter((field) => hasOwn(fields, field)), deletedElsewhere: !current };
}

/*
 * The values `device` wrote that lost, from applyOperations' report:
 * [{ collection, id, field, value, by }] where `by` is the device whose later change stands.
 */
export function lostValues(report, device) {
  const lost = [];
  for (const change of report.overwritten) {
    if (parseStamp(change.beforeStamp)?.device !== device) continue;
    lost.push({ collection: change.collection, id: change.id, field: change.field, value: change.before, by: parseStamp(change.stamp).device });
  }
  for (const late of report.outdated) {
    if (!late.field || parseStamp(late.stamp)?.device !== device) continue;
    lost.push({ collection: late.collection, id: late.id, field: late.field, value: late.value, by: parseStamp(late.winner).device });
  }
  return lost;
}
