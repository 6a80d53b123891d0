// Three to five devices change one account's document offline and online while requests go
// unanswered, answers are lost, requests arrive twice, pulled envelopes come shuffled, dropped or
// twice, and the server goes back to an older copy of its database; in the end every device holds
// the same document, with every change kept.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { makeDataKey } from '../../webapp/src/logic/sync-keys.js';
import { START, expectedState, intentArb, smallDocument } from './lib/operation-model.mjs';
import { fakeSyncServer } from './lib/sync-server-fake.mjs';
import { makeHost, settle } from './lib/sync-host.mjs';

const MINUTE = 60 * 1000;
const FAULTS = ['none', 'none', 'offline', 'loseAnswers', 'repeat', 'mangle'];

const stepArb = fc.oneof(
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('change'), device: fc.nat(4), intent: intentArb }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('setting'), device: fc.nat(4), value: fc.constantFrom('bn', 'en', null) }) },
  { weight: 4, arbitrary: fc.record({ kind: fc.constant('sync'), device: fc.nat(4), fault: fc.constantFrom(...FAULTS), pick: fc.nat() }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('copy') }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('restore') }) },
  { weight: 1, arbitrary: fc.record({ kind: fc.constant('snapshot'), device: fc.nat(4) }) }
);

const scenarioArb = fc.record({
  devices: fc.integer({ min: 3, max: 5 }),
  skews: fc.array(fc.integer({ min: -10 * MINUTE, max: 10 * MINUTE }), { minLength: 5, maxLength: 5 }),
  steps: fc.array(stepArb, { minLength: 10, maxLength: 60 })
});

// Pull answers shuffled, cut short or doubled, as `pick` says.
function mangled(reply, pick) {
  const envelopes = [...reply.envelopes];
  if (pick % 3 === 0) envelopes.reverse();
  else if (pick % 3 === 1) envelopes.splice(pick % (envelopes.length + 1), 1);
  else envelopes.push(...reply.envelopes);
  return { ...reply, envelopes };
}

async function run({ devices, skews, steps }) {
  const server = fakeSyncServer({ pageSize: 3000 });
  const dataKey = makeDataKey();
  let time = START;
  const hosts = [];
  for (let i = 0; i < devices; i++) {
    const device = `D${i + 1}`;
    const transport = server.transportFor(device);
    await transport.request(i === 0 ? 'enable' : 'enroll', { keys: '{}', label: device });
    let mangle = null;
    const wrapped = {
      ...transport,
      request: async (action, body) => {
        const reply = await transport.request(action, body);
        return action === 'pull' && reply.ok && mangle !== null ? mangled(reply, mangle) : reply;
      }
    };
    const doc = i === 0 ? smallDocument() : { settings: {} };
    const host = makeHost({ account: server.account, device, dataKey, transport: wrapped, doc, now: () => time + skews[i] });
    host.setFault = (fault, pick) => {
      Object.assign(transport.faults, { offline: fault === 'offline', loseAnswers: fault === 'loseAnswers', repeat: fault === 'repeat' });
      mangle = fault === 'mangle' ? pick : null;
    };
    hosts.push(host);
    if (i === 0) assert.equal(await host.replica.makeSnapshot(host.doc, host.meta), true);
  }
  let copy = server.copy();
  for (const step of steps) {
    time += 1000;
    const host = hosts[(step.device ?? 0) % devices];
    if (step.kind === 'change') {
      await host.change({ ops: [step.intent] });
    } else if (step.kind === 'setting') {
      await host.change({ ops: [], members: { settings: { ...host.doc.settings, language: step.value ?? undefined } } });
    } else if (step.kind === 'sync') {
      host.setFault(step.fault, step.pick);
      const status = await host.sync();
      assert.ok(['synced', 'waiting', 'offline'].includes(status.state), status.state);
      host.setFault('none');
    } else if (step.kind === 'copy') {
      copy = server.copy();
    } else if (step.kind === 'restore') {
      server.restore(copy);
    } else if (host.replica.status().state === 'synced') {
      await host.replica.makeSnapshot(host.doc, host.meta);
    }
  }
  await settle(hosts, 8);
  return hosts;
}

test('devices syncing through faults and a server going back end identical, every change kept', async () => {
  await fc.assert(fc.asyncProperty(scenarioArb, async (scenario) => {
    const hosts = await run(scenario);
    const [first, ...others] = hosts;
    for (const host of hosts) assert.equal(host.replica.status().state, 'synced', host.device);
    for (const host of others) {
      assert.deepStrictEqual(host.doc, first.doc, host.device);
      assert.deepStrictEqual(host.meta.members ?? {}, first.meta.members ?? {}, host.device);
    }
    const made = hosts.flatMap((host) => host.made);
    const expected = expectedState(smallDocument(), made.flatMap((group) => group.ops));
    const { settings, ...records } = first.doc;
    const { settings: expectedSettings, ...expectedRecords } = expected.doc;
    for (const name of Object.keys(expectedRecords)) assert.deepStrictEqual(records[name] ?? [], expectedRecords[name], name);
    const languages = made.flatMap((group) => Object.entries(group.members)).filter(([name]) => name === 'settings/language')
      .sort((a, b) => (a[1].stamp < b[1].stamp ? 1 : -1));
    const language = languages.length ? languages[0][1].value : expectedSettings.language;
    assert.equal(settings.language ?? null, language ?? null);
  }), { numRuns: 60 });
});
