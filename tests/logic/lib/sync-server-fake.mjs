// The sync server's contract in memory, for the replica's tests: one account, its devices, the
// envelopes in order with their chain, blobs, the snapshot, the quota. `copy()` and `restore()`
// stand for the server's database going back to an older copy; each device's transport can be put
// offline, lose its answers after the server acted, or have its session ended.
import { createHash } from 'node:crypto';

const sha256 = (text) => createHash('sha256').update(text).digest('hex');
const json = (value) => JSON.parse(JSON.stringify(value));
const refuse = (code, more = {}) => ({ ok: false, code, message: `${code} / ${code}`, ...more });

export function fakeSyncServer({ account = 'ACC-1', quota = 1 << 30, pageSize = 1 << 20 } = {}) {
  let db = { enabled: false, keys: null, devices: {}, rows: [], blobs: {}, snapshot: null, nextSeries: 0, quota };
  const sessions = new Map();

  const used = () => db.rows.reduce((sum, row) => sum + row.data.length, 0)
    + Object.values(db.blobs).reduce((sum, blob) => sum + Object.values(blob.chunks).reduce((s, chunk) => s + chunk.length, 0), 0)
    + (db.keys ? db.keys.length : 0);
  const head = () => (db.rows.length ? { position: db.rows.length, chain: db.rows[db.rows.length - 1].chain } : { position: 0, chain: '' });
  const seriesName = (n) => { let name = ''; n += 1; while (n > 0) { n -= 1; name = String.fromCharCode(65 + (n % 26)) + name; n = Math.floor(n / 26); } return name; };
  const lastSeq = (device) => db.rows.filter((row) => row.device === device).reduce((last, row) => Math.max(last, row.seq), 0);

  function act(device, action, body) {
    const me = db.devices[device];
    if (me && me.removed) return refuse('removed');
    switch (action) {
      case 'status':
        return {
          ok: true, account, enabled: db.enabled, keys: db.keys, head: head(), used: used(), quota: db.quota, snapshot: db.snapshot && json(db.snapshot),
          devices: Object.entries(db.devices).map(([id, d]) => ({ device: id, label: d.label, series: d.series, added: 0, seen: 0, removed: d.removed })),
          you: { device, series: me ? me.series : null, enrolled: Boolean(me), last_seq: lastSeq(device) }
        };
      case 'enable':
        if (db.enabled) return refuse('enabled');
        db.enabled = true;
        db.keys = body.keys;
        db.devices[device] = { series: '', label: body.label, removed: false };
        return { ok: true, series: '' };
      case 'enroll':
        if (!db.enabled) return refuse('not_enabled');
        if (!me) db.devices[device] = { series: seriesName(db.nextSeries++), label: body.label, removed: false };
        return { ok: true, series: db.devices[device].series };
      case 'push': {
        if (!me) return refuse('not_enrolled');
        const fresh = [];
        let last = lastSeq(device);
        for (const envelope of body.envelopes) {
          if (envelope.seq <= last) {
            const kept = db.rows.find((row) => row.device === device && row.seq === envelope.seq);
            if (kept && kept.data !== envelope.data) return refuse('seq_taken');
            continue;
          }
          if (envelope.seq !== last + 1) break;
          fresh.push(envelope);
          last = envelope.seq;
        }
        const bytes = fresh.reduce((sum, envelope) => sum + envelope.data.length, 0);
        if (used() + bytes > db.quota) return refuse('quota', { used: used(), quota: db.quota });
        for (const envelope of fresh) {
          const previous = head().chain;
          db.rows.push({ position: db.rows.length + 1, chain: sha256(`${previous}|${device}|${envelope.seq}|${sha256(envelope.data)}`), device, ...json(envelope) });
        }
        const stopped = body.envelopes.find((envelope) => envelope.seq > last);
        if (stopped) return refuse('gap', { expected: last + 1 });
        return { ok: true, stored: fresh.length, last_seq: lastSeq(device), head: head() };
      }
      case 'pull': {
        const since = body.since;
        if (since > 0 && (!db.rows[since - 1] || db.rows[since - 1].chain !== body.chain)) {
          server.resets += 1;
          return refuse('reset', { head: head() });
        }
        const envelopes = [];
        let bytes = 0;
        for (const row of db.rows.slice(since)) {
          if (envelopes.length && bytes + row.data.length > pageSize) break;
          envelopes.push(json(row));
          bytes += row.data.length;
        }
        const devicesLast = {};
        for (const id of Object.keys(db.devices)) devicesLast[id] = lastSeq(id);
        return { ok: true, envelopes, head: head(), more: since + envelopes.length < db.rows.length, devices_last: devicesLast };
      }
      case 'keys':
        if (!me) return refuse('not_enrolled');
        db.keys = body.keys;
        return { ok: true };
      case 'join_offer':
        db.joins = { ...(db.joins || {}), [body.join]: body.wrapped };
        return { ok: true };
      case 'join_take': {
        const wrapped = db.joins?.[body.join];
        if (!wrapped) return refuse('not_found');
        delete db.joins[body.join];
        return { ok: true, wrapped };
      }
      case 'remove_device':
        if (db.devices[body.device]) db.devices[body.device].removed = true;
        for (const [token, owner] of sessions) if (owner === body.device) sessions.delete(token);
        return { ok: true };
      case 'blob_have': {
        const blob = db.blobs[body.blob];
        return { ok: true, chunks: blob ? Object.keys(blob.chunks).map(Number) : [], complete: Boolean(blob?.complete), count: blob?.count ?? null };
      }
      case 'blob_done': {
        const blob = db.blobs[body.blob];
        if (!blob || !Array.from({ length: body.count }, (_, i) => i).every((i) => blob.chunks[i])) return refuse('not_found');
        blob.complete = true;
        blob.count = body.count;
        return { ok: true };
      }
      case 'snapshot':
        if (!db.blobs[body.blob]?.complete) return refuse('not_found');
        db.snapshot = json(body);
        return { ok: true };
      default:
        return refuse('bad_request');
    }
  }

  function putChunk(device, blob, index, bytes) {
    if (db.devices[device]?.removed) return refuse('removed');
    const kept = db.blobs[blob]?.chunks[index];
    if (kept) return Buffer.compare(Buffer.from(kept), Buffer.from(bytes)) === 0 ? { ok: true } : refuse('seq_taken');
    if (used() + bytes.length > db.quota) return refuse('quota', { used: used(), quota: db.quota });
    db.blobs[blob] ??= { chunks: {}, complete: false, count: null };
    db.blobs[blob].chunks[index] = new Uint8Array(bytes);
    return { ok: true };
  }

  const server = {
    account,
    resets: 0,
    get rows() { return db.rows; },
    get snapshot() { return db.snapshot; },
    setQuota(bytes) { db.quota = bytes; },
    used,
    // The database as it stands, to go back to later.
    copy: () => structuredClone(db),
    restore(copy) { db = structuredClone(copy); },
    removeDevice: (device) => act(null, 'remove_device', { device }),
    endSessions(device) { for (const [token, owner] of sessions) if (owner === device) sessions.delete(token); },

    // A device's way to the server. `faults.offline` answers nothing; `faults.loseAnswers` lets the
    // server act and then loses its answer; `faults.repeat` sends every request twice.
    transportFor(device) {
      const faults = { offline: false, loseAnswers: false, repeat: false };
      let token = null;
      const login = () => { token = `${device}-${Math.random()}`; sessions.set(token, device); };
      login();
      const authorised = () => sessions.get(token) === device;
      const around = (run) => {
        if (faults.offline) throw new Error('offline');
        if (!authorised()) return db.devices[device]?.removed ? refuse('removed') : refuse('session');
        if (faults.repeat) run();
        const answer = run();
        if (faults.loseAnswers) throw new Error('answer lost');
        return answer;
      };
      return {
        faults,
        login,
        request: async (action, body = {}) => around(() => json(act(device, action, json(body)))),
        putChunk: async (blob, index, bytes) => around(() => putChunk(device, blob, index, bytes)),
        getChunk: async (blob, index) => {
          if (faults.offline) throw new Error('offline');
          const chunk = db.blobs[blob]?.chunks[index];
          return chunk ? new Uint8Array(chunk) : null;
        },
        getChunks: async (names) => {
          if (faults.offline) throw new Error('offline');
          return names.map(({ blob, index }) => {
            const chunk = db.blobs[blob]?.chunks[index];
            return chunk ? new Uint8Array(chunk) : null;
          });
        }
      };
    }
  };
  return server;
}
