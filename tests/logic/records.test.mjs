// Identifiers, dates, the seed and finding records in the document.
import { describe, mock, test } from 'node:test';
import assert from 'node:assert/strict';
import { localTime, monthKey, today } from '../../webapp/src/logic/dates.js';
import { randomDigits, uid } from '../../webapp/src/logic/ids.js';
import { SEED, cloneSeed } from '../../webapp/src/logic/seed.js';
import {
  addRecord, activeLeases, leaseByTenant, listedNewestFirst, records, replaceDoc, tenantById, unitByCode, unitById
} from '../../webapp/src/store/document.js';

describe('dates and identifiers', () => {
  test('today and monthKey follow the local calendar (here Dhaka, six hours ahead of UTC)', () => {
    const zone = process.env.TZ;
    process.env.TZ = 'Asia/Dhaka';
    try {
      const cases = [
        ['2026-09-30T18:30:00Z', '2026-10-01', '2026-10'],
        ['2026-09-30T17:59:59Z', '2026-09-30', '2026-09'],
        ['2026-12-31T18:00:00Z', '2027-01-01', '2027-01'],
        ['2027-01-01T12:00:00Z', '2027-01-01', '2027-01']
      ];
      for (const [time, day, month] of cases) assert.deepEqual([today(new Date(time)), monthKey(new Date(time))], [day, month], time);
    } finally {
      if (zone === undefined) delete process.env.TZ;
      else process.env.TZ = zone;
    }
  });

  test('localTime is the local clock as HH:MM', () => {
    assert.equal(localTime(new Date(2026, 8, 3, 7, 5)), '07:05');
    assert.equal(localTime(new Date(2026, 8, 3, 23, 59)), '23:59');
  });

  test('uid: prefix, hyphen, the time in upper-case base 36 and three random characters', (t) => {
    const time = Date.parse('2026-09-01T00:00:00Z');
    t.mock.method(Date, 'now', () => time);
    const [a, b] = [uid('T'), uid('T')];
    const digits = time.toString(36).toUpperCase();
    for (const id of [a, b]) assert.match(id, new RegExp(`^T-${digits}[0-9A-Z]{3}$`));
    assert.equal(a.slice(0, -3), b.slice(0, -3));
    assert.match(uid('RC'), /^RC-[0-9A-Z]{11}$/);
  });

  test('random digits keep their count when the random fraction is short', (t) => {
    for (const [fraction, count, expected] of [[0.5, 3, 'I00'], [0.5, 8, 'I0000000'], [0.25, 2, '90']]) {
      t.mock.method(Math, 'random', () => fraction);
      assert.equal(randomDigits(count), expected, String(fraction));
      mock.restoreAll();
    }
  });
});

describe('the seed', () => {
  test('cloneSeed gives a fresh copy each time', () => {
    const first = cloneSeed();
    first.tenants[0].name = 'changed';
    first.units.length = 0;
    const second = cloneSeed();
    assert.notEqual(second.tenants[0].name, 'changed');
    assert.equal(second.units.length, 4);
    assert.deepEqual(second, SEED);
  });

  test('the sample is consistent: leases, units, payments and bills agree', () => {
    const seed = cloneSeed();
    const [t1, t2] = seed.tenants;
    const [l1, l2] = seed.leases;
    assert.deepEqual(seed.settings, { ...seed.settings, name: 'Tovra House Rent Management', currency: 'BDT', rentDay: 5 });
    assert.match(seed.settings.address, /, বাংলাদেশ$/);
    assert.ok(seed.units.every((u) => u.property === seed.properties[0].name));
    for (const [lease, tenant, unit] of [[l1, t1, 'A-1'], [l2, t2, 'B-1']]) {
      assert.deepEqual([lease.tenantId, lease.tenant, lease.unit, lease.status, lease.dueDay], [tenant.id, tenant.name, unit, 'active', 5]);
      assert.equal(seed.units.find((u) => u.unit === unit).status, 'occupied');
    }
    for (const payment of seed.payments) {
      const bill = seed.utilities.find((u) => u.tenantId === payment.tenantId);
      assert.equal(payment.utility, bill.electric + bill.gas + bill.water);
      assert.equal(payment.paid, payment.rent + payment.service + payment.utility + payment.other - payment.discount);
      assert.deepEqual([bill.month, payment.month, bill.tenant, bill.unit], ['2026-09', '2026-09', payment.tenant, payment.unit]);
    }
    assert.deepEqual([seed.vehicles[0].driver, seed.vehicles[0].phone], [t1.name, t1.phone]);
    assert.deepEqual([seed.visitors[0].tenant, seed.visitors[0].unit, seed.visitors[0].visitor], [t1.name, 'A-1', l1.witness2]);
    const emptyFields = (t) => Object.keys(t).filter((k) => t[k] === '');
    assert.deepEqual(emptyFields(t1), ['altPhone', 'extra1', 'extra2', 'signature']);
    assert.deepEqual(emptyFields(t2), ['altPhone', 'previousLandlord', 'extra1', 'extra2', 'signature', 'note']);
    for (const t of seed.tenants) assert.match(t.email, /@example\.com$/);
    const bengali = /[\u0980-\u09FF]/;
    for (const text of [t1.name, t1.father, t2.name, t2.spouse, t1.phone, seed.settings.owner, seed.settings.phone, seed.properties[0].name, l1.witness1, seed.maintenance[0].assigned]) {
      assert.match(text, bengali, text);
    }
  });
});

describe('finding records', () => {
  test('lookups by id and code, the first active lease of a tenant, missing collections read as empty', () => {
    replaceDoc({
      tenants: [{ id: 'T-1' }, { id: 'T-2' }],
      units: [{ id: 'U-1', unit: 'A-1' }, { id: 'U-2', unit: 'A-1' }],
      leases: [
        { id: 'L-1', tenantId: 'T-9', status: 'ended' },
        { id: 'L-2', tenantId: 'T-9', status: 'active' },
        { id: 'L-3', tenantId: 'T-9', status: 'active' },
        { id: 'L-4', tenantId: 'T-8', status: 'ended' }
      ],
      payments: 'not a list'
    });
    assert.equal(tenantById('T-2').id, 'T-2');
    assert.equal(tenantById('T-404'), undefined);
    assert.equal(unitByCode('A-1').id, 'U-1');
    assert.deepEqual([unitById('U-2').id, unitById(''), unitById(undefined)], ['U-2', undefined, undefined]);
    assert.equal(leaseByTenant('T-9').id, 'L-2');
    assert.equal(leaseByTenant('T-8'), undefined);
    assert.deepEqual(activeLeases().map((l) => l.id), ['L-2', 'L-3']);
    assert.deepEqual([records('payments'), records('visitors')], [[], []]);
    assert.deepEqual(listedNewestFirst('leases').map((l) => l.id), ['L-4', 'L-3', 'L-2', 'L-1']);
  });

  test('adding to a collection the document lacks creates it', () => {
    const doc = { tenants: [] };
    replaceDoc(doc);
    addRecord('notices', { id: 'N-1' });
    assert.deepEqual(doc.notices, [{ id: 'N-1' }]);
  });
});
