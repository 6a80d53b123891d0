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

test('many chunks in one answer: read by their lengths, a refusal thrown, an answer of the wrong form refused', async () => {
  const frame = (bytes) => Buffer.concat([Buffer.from([0, 0, (bytes.length >> 8) & 0xff, bytes.length & 0xff]), Buffer.from(bytes)]);
  const answers = {
    two: [200, Buffer.concat([frame([1, 2, 3]), frame([]), frame(new Array(300).fill(7))])],
    cut: [200, frame([5])],
    overrun: [200, frame([1, 2]).subarray(0, 5)],
    loose: [200, Buffer.concat([frame([1]), Buffer.from([0, 0])])],
    empty: [200, Buffer.alloc(0)],
    older: [400, '{"ok":false,"code":"bad_request","message":"a / b"}'],
    busy: [503, '<html>unavailable</html>']
  };
  const server = await listen((request, response, body) => {
    const [status, value] = answers[JSON.parse(body).chunks[0].blob];
    response.writeHead(status, { 'Content-Type': status === 200 ? 'application/octet-stream' : 'application/json' });
    response.end(value);
  });
  const transport = createSyncTransport({ apiUrl: `${server.url}/api.php`, session: 'token' });
  const ask = (first, count = 3) => transport.getChunks(Array.from({ length: count }, (_, index) => ({ blob: index ? 'x' : first, index })));
  assert.deepEqual(await ask('two'), [new Uint8Array([1, 2, 3]), null, new Uint8Array(300).fill(7)]);
  assert.deepEqual(await ask('cut'), [new Uint8Array([5])], 'an answer cut short gives the chunks it holds');
  for (const [first, count, code] of [['overrun', 3, 'server'], ['loose', 3, 'server'], ['empty', 3, 'server'], ['two', 2, 'server'],
    ['older', 3, 'bad_request'], ['busy', 3, 'busy']]) {
    await assert.rejects(ask(first, count), (error) => error.reply.code === code && !error.offline, first);
  }
  const sent = JSON.parse(server.seen[0].body);
  assert.deepEqual([server.seen[0].url, server.seen[0].headers.authorization, sent], ['/sync', 'Bearer token',
    { action: 'chunks', chunks: [{ blob: 'two', index: 0 }, { blob: 'x', index: 1 }, { blob: 'x', index: 2 }] }]);
  await server.close();
});
