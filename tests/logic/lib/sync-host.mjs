// A device as the page would run it, without a page: its document and records' clocks, its clock,
// and a replica (logic/sync-replica.js) that syncs them through a transport.
import { emptyMeta } from '../../../webapp/src/logic/apply-ops.js';
import { receive, startClock, tick } from '../../../webapp/src/logic/hlc.js';
import { applyGroup, memberEntries } from '../../../webapp/src/logic/sync-members.js';
import { createReplica } from '../../../webapp/src/logic/sync-replica.js';
import { memoryStorage } from '../../../webapp/src/logic/sync-memory-storage.js';

export function makeHost({ account, device, dataKey, transport, doc, storage = memoryStorage(), now }) {
  const host = { device, doc: structuredClone(doc), meta: emptyMeta(), clock: startClock(device), storage, transport, made: [] };
  const time = () => now(device);
  host.nextStamp = () => {
    const next = tick(host.clock, time());
    host.clock = next.clock;
    return next.stamp;
  };
  const take = (group) => {
    for (const op of group.ops) {
      const seen = receive(host.clock, op.stamp, time());
      if (!seen.refused) host.clock = seen.clock;
    }
    applyGroup(host.doc, host.meta, group, { now: time() });
  };
  host.replica = createReplica({
    account, device, dataKey, transport, storage, now: time,
    applyGroups: async (list) => { for (const item of list) take(item.group); },
    applySnapshot: async ({ doc: taken, meta }) => { host.doc = structuredClone(taken); host.meta = structuredClone(meta); }
  });
  // One user action: operations built from the stamps the device's clock gives, and members set.
  host.change = async ({ ops = [], members = {} }) => {
    const group = { ops: ops.map((op) => { const stamp = host.nextStamp(); return { ...op, stamp, device }; }), members: {} };
    const before = Object.fromEntries(Object.keys(members).map((name) => [name, structuredClone(host.doc[name])]));
    group.members = memberEntries(before, members, host.nextStamp);
    applyGroup(host.doc, host.meta, group, { now: time() });
    host.made.push(group);
    return host.replica.record(group);
  };
  host.sync = () => host.replica.sync();
  return host;
}

// Syncs every host until a full pass changes nothing, at most `passes` times.
export async function settle(hosts, passes = 6) {
  for (let pass = 0; pass < passes; pass++) {
    const before = JSON.stringify(hosts.map((host) => [host.doc, host.replica.status().state]));
    for (const host of hosts) await host.sync();
    if (pass > 0 && JSON.stringify(hosts.map((host) => [host.doc, host.replica.status().state])) === before) return;
  }
}
