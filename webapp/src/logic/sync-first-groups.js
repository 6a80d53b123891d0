// The records a device brings into sync when it turns sync on or joins, as groups small enough for
// one envelope each: one group of every record could pass the server's limit for a large document.
import { recordsAsGroup } from './sync-replica.js';
import { removeSampleData } from './sample-data.js';
import { isPlainRecord } from './values.js';

// Well under the server's 1.5 MiB for one envelope's data, with room for sealing and padding.
export const GROUP_BYTES = 512 * 1024;

export function splitGroup(group, maxBytes = GROUP_BYTES) {
  const groups = [];
  let ops = [];
  let bytes = 0;
  for (const op of group.ops) {
    const size = JSON.stringify(op).length;
    if (ops.length && bytes + size > maxBytes) {
      groups.push({ ops, members: {} });
      ops = [];
      bytes = 0;
    }
    ops.push(op);
    bytes += size;
  }
  if (ops.length) groups.push({ ops, members: {} });
  if (Object.keys(group.members || {}).length) groups.push({ ops: [], members: group.members });
  return groups;
}

// The device's records as groups. A device that joins leaves the sample out (it was a local
// look-around); the first device's data, sample or not, is the account's.
export function recordsAsGroups(doc, nextStamp, { withSample = false, maxBytes = GROUP_BYTES } = {}) {
  if (!isPlainRecord(doc)) return [];
  const own = structuredClone(doc);
  if (!withSample) removeSampleData(own);
  return splitGroup(recordsAsGroup(own, nextStamp), maxBytes);
}
