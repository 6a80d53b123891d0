// The documents of a first start, and telling the sample's records apart and removing them.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { EMPTY_SETTINGS, SAMPLE_EDITIONS, SEED, cloneSeed, emptyDocument, sampleDocument } from '../../webapp/src/logic/seed.js';
import { holdsSampleData, removeSampleData, sampleFindings } from '../../webapp/src/logic/sample-data.js';
import { COLLECTIONS } from '../../webapp/src/logic/backup-check.js';
import { backupParts } from '../../webapp/src/logic/backup-text.js';

const SAMPLE_TEXTS = ['শাপলা ভিলা', 'নমুনাপুর', 'বাড়িওয়ালার নাম', 'আরিফ', 'SAMPLE-'];
const unmarked = (record) => {
  const { sample, ...rest } = record;
  return rest;
};
const ids = (doc) => Object.fromEntries(COLLECTIONS.map((name) => [name, doc[name].map((r) => r.id)]));

describe('the documents a device starts on', () => {
  test('the sample marks every record of every collection and is the shipped sample otherwise', () => {
    const doc = sampleDocument();
    assert.deepEqual(Object.keys(doc), Object.keys(SEED));
    for (const name of COLLECTIONS) {
      assert.ok(doc[name].length > 0, name);
      assert.ok(doc[name].every((record) => record.sample === true), name);
      assert.deepEqual(doc[name].map(unmarked), SEED[name], name);
    }
    assert.deepEqual(doc.settings, SEED.settings);
    assert.notEqual(sampleDocument().tenants[0], doc.tenants[0], 'a fresh copy each time');
    assert.deepEqual(cloneSeed(), SEED, 'the shipped sample itself stays unmarked');
  });

  test('the empty document: every collection present and empty, settings the forms and receipts can read', () => {
    const doc = emptyDocument();
    assert.deepEqual(Object.keys(doc), Object.keys(SEED));
    for (const name of COLLECTIONS) assert.deepEqual(doc[name], [], name);
    assert.deepEqual(Object.keys(doc.settings), Object.keys(SEED.settings));
    assert.deepEqual(doc.settings, { name: '', owner: '', phone: '', address: '', currency: 'BDT', rentDay: 5 });
    doc.settings.name = 'x';
    assert.equal(emptyDocument().settings.name, '', 'a fresh copy each time');
    assert.equal(holdsSampleData(emptyDocument()), false);
  });
});

// Documents built from a starting document by a change; what the removal takes and leaves.
const landlordPayment = { id: 'RC-MINE1', tenantId: 'T-001', tenant: 'আরিফ হোসেন', unit: 'A-1', month: '2026-10', date: '2026-10-04', paid: 13000 };
const landlordUnit = { id: 'U-MINE1', property: 'নীলা টাওয়ার', unit: '1A', rent: 9000, status: 'available' };
const CASES = [
  {
    name: 'a sample stored since the question goes whole, its building and settings with it',
    start: sampleDocument,
    removed: 18, own: 0, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS
  },
  {
    name: 'an earlier version\'s sample, untouched, goes whole',
    start: cloneSeed,
    removed: 18, own: 0, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS
  },
  {
    name: 'the first versions\' sample (tenants\' e-mails in Bengali letters) is recognised too',
    start: () => structuredClone(SAMPLE_EDITIONS[1]),
    removed: 18, own: 0, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS
  },
  {
    name: 'an earlier sample record with its members in another order is still the sample\'s',
    start: cloneSeed,
    change: (doc) => { doc.units[1] = Object.fromEntries(Object.entries(doc.units[1]).reverse()); },
    removed: 18, own: 0, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS
  },
  {
    name: 'an earlier sample tenant the landlord edited is theirs and stays',
    start: cloneSeed,
    change: (doc) => { doc.tenants[1].phone = '01811-999999'; },
    removed: 17, own: 1, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS,
    kept: { tenants: ['T-002'] }
  },
  {
    name: 'an earlier sample lease with a member added (ended by the landlord) stays, and so does the unit its building needs',
    start: cloneSeed,
    change: (doc) => { doc.leases[0].moveOut = '2026-11-30'; doc.units[0].status = 'available'; },
    removed: 16, own: 2, linked: 1, buildings: [], settings: EMPTY_SETTINGS,
    kept: { units: ['U-101'], leases: ['L-001'] }
  },
  {
    name: 'a marked sample record changed since goes too, and is counted as changed',
    start: sampleDocument,
    change: (doc) => { doc.tenants[0].name = 'বদলানো নাম'; doc.units[0].status = 'available'; },
    removed: 18, changed: 2, own: 0, linked: 0, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS
  },
  {
    name: 'the landlord\'s payment on a sample lease stays and is said to refer to the sample',
    start: sampleDocument,
    change: (doc) => { doc.payments.push(landlordPayment); },
    removed: 18, own: 1, linked: 1, buildings: ['শাপলা ভিলা'], settings: EMPTY_SETTINGS,
    kept: { payments: ['RC-MINE1'] }
  },
  {
    name: 'the landlord\'s own building and a unit of theirs in the sample building stay',
    start: sampleDocument,
    change: (doc) => { doc.units.push(landlordUnit, { ...landlordUnit, id: 'U-MINE2', property: ' শাপলা ভিলা ' }); },
    removed: 18, own: 2, linked: 0, buildings: [], settings: EMPTY_SETTINGS,
    kept: { units: ['U-MINE1', 'U-MINE2'] }
  },
  {
    name: 'settings the landlord changed stay; those still the sample\'s are emptied',
    start: sampleDocument,
    change: (doc) => { doc.settings.owner = 'রহিমা খাতুন'; doc.settings.rentDay = 10; doc.settings.logo = 'mine'; },
    removed: 18, own: 0, linked: 0, buildings: ['শাপলা ভিলা'],
    settings: { ...EMPTY_SETTINGS, owner: 'রহিমা খাতুন', rentDay: 10, logo: 'mine' }
  },
  {
    name: 'records with a sample id but other contents, or a mark on an id the sample has not, are the landlord\'s',
    start: emptyDocument,
    change: (doc) => {
      doc.tenants.push({ id: 'T-001', name: 'আমার ভাড়াটিয়া' });
      doc.units.push({ ...landlordUnit, sample: true });
      doc.notices.push(null);
    },
    removed: 0, own: 2, linked: 0, buildings: [], settings: EMPTY_SETTINGS,
    kept: { tenants: ['T-001'], units: ['U-MINE1'] }
  },
  {
    name: 'a document without sample records keeps even the sample\'s settings (nothing is offered)',
    start: () => ({ ...emptyDocument(), settings: { ...SEED.settings } }),
    removed: 0, own: 0, linked: 0, buildings: [], settings: SEED.settings
  },
  {
    name: 'a document missing collections or settings (a hand-edited file) is read as it is',
    start: () => ({ tenants: cloneSeed().tenants, units: 'not a list' }),
    removed: 2, own: 0, linked: 0, buildings: []
  }
];

describe('removing the sample data', () => {
  for (const c of CASES) {
    test(c.name, () => {
      const doc = c.start();
      if (c.change) c.change(doc);
      const before = structuredClone(doc);
      const findings = sampleFindings(doc);
      assert.deepEqual(doc, before, 'finding changes nothing');
      assert.equal(holdsSampleData(doc), c.removed > 0);
      const done = removeSampleData(doc);
      assert.deepEqual([done.count, done.changed, done.own, done.linked, done.buildings],
        [c.removed, c.changed || 0, c.own, c.linked, c.buildings]);
      assert.deepEqual([findings.count, findings.own, findings.linked], [done.count, done.own, done.linked]);
      if (c.settings) assert.deepEqual(doc.settings, c.settings);
      for (const name of COLLECTIONS) {
        if (!Array.isArray(before[name])) {
          assert.deepEqual(doc[name], before[name], `${name} left as it was`);
          continue;
        }
        const expected = before[name].filter((record) => record === null || (c.kept && c.kept[name] || []).includes(record.id));
        assert.deepEqual(doc[name], expected, name);
      }
      assert.equal(holdsSampleData(doc), false);
      assert.equal(removeSampleData(doc).count, 0, 'a second removal finds nothing');
    });
  }

  test('after removing a fresh sample the backup text holds nothing of it', async () => {
    const doc = sampleDocument();
    removeSampleData(doc);
    const text = (await backupParts(doc)).join('');
    for (const word of SAMPLE_TEXTS) assert.ok(!text.includes(word), word);
    assert.deepEqual(ids(doc), ids(emptyDocument()));
  });
});

// Any mix of the landlord's records with sample records, marked or from an earlier version, edited
// or not: the removal keeps every record of the landlord's, in order, and leaves no sample record.
test('removal keeps exactly the landlord\'s records, whatever the mix', () => {
  const sampleRecords = COLLECTIONS.flatMap((name) => SEED[name].map((record, i) => ({ name, i })));
  const entry = fc.oneof(
    fc.record({ kind: fc.constant('sample'), pick: fc.constantFrom(...sampleRecords), marked: fc.boolean(), edited: fc.boolean() }),
    fc.record({ kind: fc.constant('own'), name: fc.constantFrom(...COLLECTIONS), n: fc.nat(99), tenantId: fc.constantFrom('T-001', 'T-MINE', undefined) })
  );
  fc.assert(fc.property(fc.array(entry, { maxLength: 30 }), (entries) => {
    const doc = emptyDocument();
    const landlords = emptyDocument();
    for (const e of entries) {
      if (e.kind === 'own') {
        const record = { id: `X-${e.n}`, tenantId: e.tenantId, note: 'mine' };
        doc[e.name].push(record);
        landlords[e.name].push(record);
        continue;
      }
      const record = { ...SEED[e.pick.name][e.pick.i], ...(e.marked ? { sample: true } : {}), ...(e.edited ? { note: 'edited' } : {}) };
      doc[e.pick.name].push(record);
      // An earlier version's record the landlord edited is theirs.
      if (!e.marked && e.edited && SEED[e.pick.name][e.pick.i].note !== 'edited') landlords[e.pick.name].push(record);
    }
    const findings = removeSampleData(doc);
    for (const name of COLLECTIONS) assert.deepEqual(doc[name], landlords[name], name);
    assert.equal(findings.own, COLLECTIONS.reduce((total, name) => total + landlords[name].length, 0));
    assert.equal(holdsSampleData(doc), false);
  }), { numRuns: 300 });
});
