// The HTTP transport against a small server on loopback: where it sends, what it sends, how it
// reads answers, refusals and no answer at all.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { createSyncTransport } from '../../webapp/src/store/sync-transport.js';

async function listen(handler) {
  const seen = [];
  const server = createServer(async (request, response) => {
    const parts = [];
    for await (const part of request) parts.push(part);
    const body = Buffer.concat(parts);
    seen.push({ method: request.method, url: request.url, headers: request.headers, body });
    handler(request, response, body);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { seen, url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) };
}

test('actions, chunks and refusals travel as the sync endpoint expects', async () => {
  const chunk = Buffer.from([0, 1, 2, 250]);
  const server = await listen((request, response, body) => {
    const send = (status, value, type = 'application/json') => { response.writeHead(status, { 'Content-Type': type }); response.end(value); };
    if (request.url === '/sync' && JSON.parse(body).action === 'status') return send(200, JSON.stringify({ ok: true, enabled: false }));
    if (request.url === '/sync') return send(401, JSON.stringify({ ok: false, code: 'session', message: 'a / b' }));
    if (request.method === 'PUT') return send(200, '{"ok":true}');
    if (request.url === '/sync/blob/snap-1/0') return send(200, chunk, 'application/octet-stream');
    if (request.url === '/sync/blob/snap-1/5') return send(404, '{"ok":false,"code":"not_found"}');
    if (request.url === '/sync/blob/snap-1/7') return send(503, '<html>unavailable</html>', 'text/html');
    if (request.url === '/sync/blob/snap-1/8') return send(429, '{"ok":false,"code":"busy","message":"a / b"}');
    return send(502, '<html>bad gateway</html>', 'text/html');
  });
  let token = 'first';
  const transport = createSyncTransport({ apiUrl: `${server.url}/api.php`, session: () => token });
  assert.deepEqual(await transport.request('status', {}), { ok: true, enabled: false });
  token = 'second';
  assert.equal((await transport.request('pull', { since: 3, chain: 'ab' })).code, 'session');
  assert.deepEqual(await transport.putChunk('snap-1', 2, new Uint8Array([9, 8])), { ok: true });
  assert.deepEqual(await transport.getChunk('snap-1', 0), new Uint8Array(chunk));
  assert.equal(await transport.getChunk('snap-1', 5), null);
  await assert.rejects(transport.getChunk('snap-1', 6), (error) => error.reply.code === 'server');
  for (const index of [7, 8]) await assert.rejects(transport.getChunk('snap-1', index), (error) => error.reply.code === 'busy' && !error.offline);
  const [status, pull, put] = server.seen;
  assert.deepEqual([status.method, status.url, status.headers.authorization, status.headers['content-type']], ['POST', '/sync', 'Bearer first', 'application/json']);
  assert.deepEqual(JSON.parse(pull.body), { since: 3, chain: 'ab', action: 'pull' });
  assert.equal(pull.headers.authorization, 'Bearer second');
  assert.deepEqual([put.method, put.url, put.headers['content-type'], [...put.body]], ['PUT', '/sync/blob/snap-1/2', 'application/octet-stream', [9, 8]]);
  await server.close();
  await assert.rejects(transport.request('status', {}), (error) => error.offline === true);
});
