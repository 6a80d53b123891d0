// The deployment's nginx configuration (deploy/nginx-tovra.conf), run for real in front of the
// server: HTTPS, the server's answers passed through (its compressed copies as they are), and
// oversized bodies stopped at the edge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { request } from 'node:https';
import { connect } from 'node:tls';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { startAccountServer } from './account-server.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

const freePort = () => new Promise((done) => {
  const probe = createServer().listen(0, '127.0.0.1', () => { const { port } = probe.address(); probe.close(() => done(port)); });
});

function https(port, path, { method = 'GET', body, from = '127.0.0.1', type = 'application/json', headers = {} } = {}) {
  return new Promise((done, failed) => {
    const sent = request({ host: '127.0.0.1', port, path, method, rejectUnauthorized: false, localAddress: from, agent: false,
      headers: { ...headers, ...(body === undefined ? {} : { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) }) } }, (answer) => {
      const chunks = [];
      answer.on('data', (chunk) => { chunks.push(chunk); });
      answer.on('end', () => {
        const bytes = Buffer.concat(chunks);
        done({ status: answer.statusCode, headers: answer.headers, body: bytes.toString(), bytes });
      });
    });
    sent.on('error', failed);
    sent.end(body);
  });
}

test('the deployment nginx configuration serves the account server over HTTPS', async () => {
  const folder = await mkdtemp(join(tmpdir(), 'tovra-nginx-'));
  const server = await startAccountServer({ args: ['--proxy', '127.0.0.1'] });
  let nginx;
  try {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
      '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem')], { stdio: 'ignore' });
    const [plainPort, tlsPort] = [await freePort(), await freePort()];
    const upstream = new URL(server.url).host;
    // The shipped file with only what names this machine changed.
    const site = (await readFile(join(ROOT, 'deploy/nginx-tovra.conf'), 'utf8'))
      .replace(/\/etc\/letsencrypt\/live\/rent\.example\.org\/fullchain\.pem/, join(folder, 'cert.pem'))
      .replace(/\/etc\/letsencrypt\/live\/rent\.example\.org\/privkey\.pem/, join(folder, 'key.pem'))
      .replace(/^\s*listen \[::\].*$/gm, '')
      .replace('listen 80;', `listen 127.0.0.1:${plainPort};`)
      .replace('listen 443 ssl http2;', `listen 127.0.0.1:${tlsPort} ssl http2;`)
      .replace(/^\s*server 127\.0\.0\.1:808\d.*$/gm, '')
      .replace('keepalive 32;', `server ${upstream};\n  keepalive 32;`);
    await writeFile(join(folder, 'site.conf'), site);
    const temp = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((kind) => `${kind}_temp_path ${join(folder, kind)};`);
    // Compression on for every type, as Debian's nginx.conf turns it on (for fewer types): the site's
    // configuration is what keeps nginx from compressing the instances' answers again.
    await writeFile(join(folder, 'nginx.conf'), [
      process.getuid() === 0 ? 'user root;' : '', 'daemon off;', `pid ${join(folder, 'nginx.pid')};`,
      `error_log ${join(folder, 'error.log')};`, 'events { worker_connections 256; }',
      `http { access_log off; gzip on; gzip_types *; gzip_min_length 1; ${temp.join(' ')} include ${join(folder, 'site.conf')}; }`
    ].join('\n'));
    nginx = spawn('nginx', ['-p', folder, '-c', join(folder, 'nginx.conf'), '-e', join(folder, 'error.log')], { stdio: 'ignore' });
    for (let i = 0; i < 100; i++) {
      try { await https(tlsPort, '/'); break; } catch { await new Promise((done) => setTimeout(done, 100)); }
    }

    const page = await https(tlsPort, '/');
    assert.equal(page.status, 200);
    assert.match(page.headers['content-security-policy'], /frame-ancestors 'none'/);
    assert.match(page.headers['strict-transport-security'], /max-age=/);
    // The build's compressed copies arrive byte for byte, with their own tags, revalidated through
    // nginx; the configuration, which has none, arrives uncompressed.
    const reader = { from: '127.0.0.6' };
    const app = await https(tlsPort, '/app.js', reader);
    assert.equal(app.headers['content-encoding'], undefined);
    assert.deepEqual(app.bytes, await readFile(join(ROOT, 'webapp/app.js')));
    for (const [coding, suffix, unpack] of [['br', '.br', brotliDecompressSync], ['gzip', '.gz', gunzipSync]]) {
      const asking = { ...reader, headers: { 'Accept-Encoding': `${coding}, identity;q=0.5` } };
      const packed = await https(tlsPort, '/app.js', asking);
      assert.equal(packed.status, 200);
      assert.equal(packed.headers['content-encoding'], coding);
      assert.equal(packed.headers.vary, 'Accept-Encoding');
      assert.deepEqual(packed.bytes, await readFile(join(ROOT, `webapp/app.js${suffix}`)));
      assert.deepEqual(unpack(packed.bytes), app.bytes);
      assert.notEqual(packed.headers.etag, app.headers.etag);
      const again = await https(tlsPort, '/app.js', { ...asking, headers: { ...asking.headers, 'If-None-Match': packed.headers.etag } });
      assert.equal(again.status, 304);
    }
    const config = await https(tlsPort, '/config.js', { ...reader, headers: { 'Accept-Encoding': 'gzip, br' } });
    assert.equal(config.headers['content-encoding'], undefined);
    assert.match(config.body, /siteUrl = 'http:\/\/127\.0\.0\.1:\d+'/);
    const account = { name: 'Rahima', phone: '01711000300', password: 'bari-bhara', device_id: 'DEV-NGINX001' };
    const registered = await https(tlsPort, '/api.php', { method: 'POST', body: JSON.stringify({ action: 'register', ...account }) });
    assert.deepEqual(JSON.parse(registered.body), { ok: true });
    const { name, ...credentials } = account;
    const loggedIn = await https(tlsPort, '/api.php', { method: 'POST', body: JSON.stringify({ action: 'login', ...credentials }) });
    assert.equal(JSON.parse(loggedIn.body).user.name, name);
    const huge = await https(tlsPort, '/api.php', { method: 'POST', body: JSON.stringify({ action: 'login', pad: 'x'.repeat(20000) }) });
    assert.equal(huge.status, 413);
    // Sync passes with its session, and each of its paths has its own body cap at the edge.
    const bearer = { Authorization: `Bearer ${JSON.parse(loggedIn.body).session}` };
    const sync = (body) => https(tlsPort, '/sync', { method: 'POST', body, headers: bearer });
    assert.equal(JSON.parse((await sync(JSON.stringify({ action: 'status' }))).body).ok, true);
    assert.equal((await sync(JSON.stringify({ action: 'status', pad: 'x'.repeat(2 * 1024 * 1024) }))).status, 200);
    assert.equal((await sync(JSON.stringify({ action: 'status', pad: 'x'.repeat(2064 * 1024) }))).status, 413);
    const chunk = (bytes) => https(tlsPort, '/sync/blob/photo/0', { method: 'PUT', body: bytes, type: 'application/octet-stream', headers: bearer });
    assert.equal(JSON.parse((await chunk('x'.repeat(1024 * 1024))).body).code, 'not_enabled');
    assert.equal((await chunk('x'.repeat(1024 * 1024 + 1))).status, 413);
    // The server saw the client's address as nginx passed it on.
    assert.match(server.output(), /127\.0\.0\.1 \/api\.php 200 logged in/);

    // One client holding requests open gets 32 at once; the rest are refused at the edge. Waited for
    // until the eighth refusal arrives; the 32 held then still have no answer.
    const held = [];
    await new Promise((done, fail) => {
      let refusals = 0;
      const timer = setTimeout(() => fail(new Error(`${refusals} refused within 10 s`)), 10000);
      for (let i = 0; i < 40; i++) {
        const socket = connect({ host: '127.0.0.1', port: tlsPort, localAddress: '127.0.0.3', rejectUnauthorized: false }, () => {
          socket.write('POST /api.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{');
        });
        let answer = '';
        socket.on('data', (chunk) => {
          const first = answer === '';
          answer += chunk;
          if (first && answer.startsWith('HTTP/1.1 429') && ++refusals === 8) {
            clearTimeout(timer);
            done();
          }
        });
        socket.answer = () => answer;
        socket.on('error', () => {});
        held.push(socket);
      }
    });
    const refused = held.filter((socket) => socket.answer().startsWith('HTTP/1.1 429'));
    assert.equal(refused.length, 8);
    assert.equal(held.filter((socket) => socket.answer() === '').length, 32);
    // Requests faster than 20 a second beyond a burst of 40 are refused too; someone else is served.
    const burst = [];
    const started = Date.now();
    for (let wave = 0; wave < 6; wave++) {
      burst.push(...await Promise.all(Array.from({ length: 25 }, () => https(tlsPort, '/manifest.json', { from: '127.0.0.4' }))));
    }
    const served = burst.filter((answer) => answer.status === 200).length;
    assert.equal(served + burst.filter((answer) => answer.status === 429).length, burst.length);
    assert.ok(served >= 41 && served <= 41 + 20 * Math.ceil((Date.now() - started) / 1000), `${served} served`);
    assert.ok(served < burst.length);
    assert.equal((await https(tlsPort, '/', { from: '127.0.0.5' })).status, 200);
    for (const socket of held) socket.destroy();
  } finally {
    nginx?.kill('SIGQUIT');
    await server.close();
    await rm(folder, { recursive: true, force: true });
  }
});
