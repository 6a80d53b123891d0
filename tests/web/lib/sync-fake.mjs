// A stand-in for the sync endpoint, answering the page's /sync requests through request routing
// with the server's contract in memory (tests/logic/lib/sync-server-fake.mjs), plus the join offers.
// Sessions are the tokens the test hands out, each naming a device; `mode` lets a test put the
// server offline or end every session. Every request is recorded.
import { fakeSyncServer } from '../../logic/lib/sync-server-fake.mjs';

const CORS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Headers': 'Authorization, Content-Type',
  'Access-Control-Allow-Methods': 'POST, GET, PUT, OPTIONS'
};
const STATUS = { session: 401, removed: 403, too_large: 413, bad_request: 400, server: 500 };

export const ACCOUNT = 'ACC0123456789abcdef0123456789ab';

// One server for any number of browser contexts (devices): `attach(context)` routes a context's /sync.
// `mode`: 'up', 'offline' (no answer), 'session' (every session ended), 'busy' (pushes refused).
export function fakeSync({ account = ACCOUNT } = {}) {
  const server = fakeSyncServer({ account });
  const transports = new Map();
  const offers = new Map();
  const fake = {
    server,
    offers,
    tokens: new Map(),
    requests: [],
    answered: [],
    waiters: [],
    mode: 'up',
    // Resolves once an `action` request has been answered (at once when one was already).
    answer(action) {
      if (fake.answered.includes(action)) return Promise.resolve();
      return new Promise((resolve) => fake.waiters.push({ action, resolve }));
    },
    attach: (context) => routeSync(context, fake),
    // A session for `device`: the token a login answer carries.
    session(token, device) { fake.tokens.set(token, device); return token; },
    transport(device) {
      if (!transports.has(device)) transports.set(device, server.transportFor(device));
      return transports.get(device);
    }
  };
  return fake;
}

async function routeSync(context, fake) {
  const { offers } = fake;
  const json = (route, body, status = 200) => route.fulfill({
    status: body.ok === false && STATUS[body.code] ? STATUS[body.code] : status, headers: CORS, contentType: 'application/json', body: JSON.stringify(body)
  });
  await context.route('**/sync**', async (route) => {
    const request = route.request();
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: CORS });
    const body = request.postData();
    fake.requests.push({ url: request.url(), method: request.method(), body: body === null ? null : body.slice(0, 2000) });
    if (fake.mode === 'offline') return route.abort('internetdisconnected');
    const device = fake.tokens.get((request.headers().authorization || '').replace(/^Bearer /, ''));
    if (!device || fake.mode === 'session') return json(route, { ok: false, code: 'session', message: 'আবার লগইন করুন / Log in again' });
    const transport = fake.transport(device);
    const path = new URL(request.url()).pathname;
    const blob = /^\/sync\/blob\/([^/]+)\/(\d+)$/.exec(path);
    if (blob && request.method() === 'PUT') return json(route, await transport.putChunk(blob[1], Number(blob[2]), new Uint8Array(request.postDataBuffer())));
    if (blob) {
      const bytes = await transport.getChunk(blob[1], Number(blob[2]));
      if (!bytes) return json(route, { ok: false, code: 'not_found', message: 'নেই / Not found' }, 404);
      return route.fulfill({ status: 200, headers: CORS, contentType: 'application/octet-stream', body: Buffer.from(bytes) });
    }
    const { action, ...rest } = JSON.parse(body);
    if (fake.mode === 'busy' && action === 'push') return json(route, { ok: false, code: 'busy', message: 'ব্যস্ত / Busy' });
    if (action === 'join_offer') {
      offers.set(rest.join, rest.wrapped);
      return json(route, { ok: true });
    }
    if (action === 'join_take') {
      const wrapped = offers.get(rest.join);
      offers.delete(rest.join);
      return json(route, wrapped ? { ok: true, wrapped } : { ok: false, code: 'not_found', message: 'কোড নেই / No such code' });
    }
    await json(route, await transport.request(action, rest));
    fake.answered.push(action);
    for (const waiter of fake.waiters.filter((w) => w.action === action)) waiter.resolve();
    fake.waiters = fake.waiters.filter((w) => w.action !== action);
  });
}

// A login kept on the device with a session token (as an online login leaves it).
export async function keepSyncSession(context, { token, device, account = ACCOUNT }) {
  await context.addInitScript(([t, d, a]) => {
    if (localStorage.getItem('tovra_house_rent_auth_v1') === null) {
      localStorage.setItem('tovra_house_rent_device_v1', d);
      localStorage.setItem('tovra_house_rent_auth_v1', JSON.stringify({
        user: { id: a, name: 'Karim', phone: '01711000001' }, deviceId: d, offline: false, last: new Date().toISOString(), session: t
      }));
    }
  }, [token, device, account]);
}
