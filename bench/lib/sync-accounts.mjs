// Accounts for the sync benchmarks: register once, then log in from each device for its session.
const PASSWORD = 'bench-sync-4711';

async function call(apiUrl, body, headers = {}) {
  const response = await fetch(apiUrl, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body), signal: AbortSignal.timeout(30 * 1000) });
  const reply = await response.json();
  if (reply.ok !== true) throw new Error(`${body.action} refused (${response.status}): ${JSON.stringify(reply)}`);
  return reply;
}

// Registers `phone` from the first device; gives { account (public id), sessions: { device: token } }.
// `headers` go with every request (X-Real-IP behind a trusted proxy).
export async function accountWithDevices(apiUrl, phone, devices, headers = {}) {
  await call(apiUrl, { action: 'register', name: 'Bench', phone, password: PASSWORD, device_id: devices[0] }, headers);
  const sessions = {};
  let account = null;
  for (const device of devices) {
    const reply = await call(apiUrl, { action: 'login', phone, password: PASSWORD, device_id: device }, headers);
    if (typeof reply.session !== 'string') throw new Error('login gave no session');
    sessions[device] = reply.session;
    account = reply.user.id;
  }
  return { account, sessions };
}

// A new device of an account already registered logs in.
export async function logIn(apiUrl, phone, device, headers = {}) {
  const reply = await call(apiUrl, { action: 'login', phone, password: PASSWORD, device_id: device }, headers);
  return reply.session;
}
