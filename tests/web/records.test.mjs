// Record helpers of the local database: identifiers, UTC dates and months, lookups, the seed.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { openWithInternals } from './lib/app.mjs';

// 05:30 on the 1st of October in Dhaka is still the 30th of September in UTC.
const DHAKA_EARLY = new Date('2026-10-01T05:30:00+06:00');

describe('record helpers', () => {
  let app;
  let page;
  before(async () => {
    app = await openWithInternals({
      options: { timezoneId: 'Asia/Dhaka' },
      beforeStart: (p) => p.clock.install({ time: DHAKA_EARLY })
    });
    page = app.page;
  });
  after(() => app.close());

  test('today and monthKey follow the UTC calendar, not the local one', async () => {
    await page.clock.setFixedTime(DHAKA_EARLY);
    const got = await page.evaluate(() => ({
      local: new Date().getDate(), today: window.__tovra.today(), month: window.__tovra.monthKey()
    }));
    assert.deepEqual(got, { local: 1, today: '2026-09-30', month: '2026-09' });
    await page.clock.setFixedTime(new Date('2026-10-01T06:00:00+06:00'));
    assert.deepEqual(await page.evaluate(() => [window.__tovra.today(), window.__tovra.monthKey()]), ['2026-10-01', '2026-10']);
  });

  test('uid: prefix, hyphen, eight upper-case base-36 time digits and three random characters', async () => {
    await page.clock.setFixedTime(new Date('2026-09-01T00:00:00Z'));
    const [a, b] = await page.evaluate(() => [window.__tovra.uid('T'), window.__tovra.uid('T')]);
    const time = new Date('2026-09-01T00:00:00Z').getTime().toString(36).toUpperCase();
    for (const id of [a, b]) assert.match(id, new RegExp(`^T-${time}[0-9A-Z]{3}$`));
    assert.equal(a.length, 'T-'.length + 11);
    assert.equal(a.slice(0, -3), b.slice(0, -3));
    assert.match(await page.evaluate(() => window.__tovra.uid('RC')), /^RC-[0-9A-Z]{11}$/);
  });

  test('uid and the device identifier keep their length when the random fraction is short', async () => {
    const got = await page.evaluate(() => {
      const random = Math.random;
      Math.random = () => 0.5;
      localStorage.removeItem('tovra_house_rent_device_v1');
      try { return [window.__tovra.uid('U'), window.__tovra.deviceId()]; } finally { Math.random = random; }
    });
    assert.match(got[0], /^U-[0-9A-Z]{8}I00$/);
    assert.equal(got[1], 'DEV-I0000000');
  });

  test('tenantById and leaseByTenant', async () => {
    const got = await page.evaluate(() => {
      const t = window.__tovra;
      const saved = t.db;
      t.db = {
        ...saved,
        leases: [
          { id: 'L-1', tenantId: 'T-9', status: 'ended' },
          { id: 'L-2', tenantId: 'T-9', status: 'active' },
          { id: 'L-3', tenantId: 'T-9', status: 'active' },
          { id: 'L-4', tenantId: 'T-8', status: 'ended' }
        ]
      };
      try {
        return {
          known: t.tenantById('T-002') && t.tenantById('T-002').id,
          unknown: t.tenantById('T-404') === undefined,
          twoActive: t.leaseByTenant('T-9').id,
          allEnded: t.leaseByTenant('T-8') === undefined
        };
      } finally {
        t.db = saved;
      }
    });
    assert.deepEqual(got, { known: 'T-002', unknown: true, twoActive: 'L-2', allEnded: true });
  });

  test('cloneSeed gives a fresh copy each time', async () => {
    const got = await page.evaluate(() => {
      const first = window.__tovra.cloneSeed();
      first.tenants[0].name = 'changed';
      first.units.length = 0;
      const second = window.__tovra.cloneSeed();
      return { name: second.tenants[0].name !== 'changed', units: second.units.length, same: first === second };
    });
    assert.deepEqual(got, { name: true, units: 4, same: false });
  });

  test('the seed is one consistent sample', async () => {
    const seed = await page.evaluate(() => window.__tovra.cloneSeed());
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
