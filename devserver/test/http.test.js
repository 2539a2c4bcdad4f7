'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { startTestServer, signedIn } = require('./helpers');

const kConfigKeys = ['host', 'port', 'proto', 'IS_DEV_MODE', 'FRONTEND_LOG', 'NRT', 'AV', 'IV', 'MORE_GAME_URL', 'TimerBonusTime', 'PRIVATE_WAGER', 'DAILY_BONUS', 'TIMER_BONUS', 'referralBonus', 'JANUS_URL'];
// The PNG signature and a header declaring width × height, then filler.
function pngOf(width, height, filler = 64) {
  const ihdr = Buffer.alloc(25);
  ihdr.writeUInt32BE(13, 0);
  ihdr.write('IHDR', 4, 'latin1');
  ihdr.writeUInt32BE(width, 8);
  ihdr.writeUInt32BE(height, 12);
  ihdr.set([8, 6, 0, 0, 0], 16);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), ihdr, Buffer.alloc(filler, 1)]);
}
const kPng = pngOf(2, 2);

// A raw request, so that paths like /../ reach the server unnormalised.
function request(port, method, urlPath, { headers = {}, body = null } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

function multipart(parts) {
  const boundary = '----devservertest';
  const chunks = [];
  for (const p of parts) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${p.name}"`;
    if (p.filename) head += `; filename="${p.filename}"\r\nContent-Type: ${p.type}`;
    chunks.push(Buffer.from(`${head}\r\n\r\n`), Buffer.isBuffer(p.value) ? p.value : Buffer.from(p.value), Buffer.from('\r\n'));
  }
  chunks.push(Buffer.from(`--${boundary}--\r\n`));
  return { headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}` }, body: Buffer.concat(chunks) };
}

test('HTTP', async (t) => {
  const imageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-images-'));
  const secret = path.join(path.dirname(imageDir), 'devserver-secret.png');
  fs.writeFileSync(secret, kPng);
  const server = await startTestServer({ imageDir, uploadMaxBytes: 1024, uploadsPerMinute: 1000 });
  t.after(async () => {
    await server.close();
    fs.rmSync(imageDir, { recursive: true, force: true });
    fs.rmSync(secret, { force: true });
  });
  const port = server.port;

  await t.test('GET /config has every key and points back at this server', async () => {
    const res = await request(port, 'GET', '/config');
    assert.equal(res.status, 200);
    const config = JSON.parse(res.body);
    assert.deepEqual(Object.keys(config).sort(), [...kConfigKeys].sort());
    assert.equal(config.host, '127.0.0.1');
    assert.equal(config.port, String(port));
    assert.equal(config.proto, 'http');
    assert.equal(config.IS_DEV_MODE, false);
    assert.ok(config.PRIVATE_WAGER.every(Number.isInteger));
  });

  await t.test('GET /ping answers 200', async () => {
    assert.equal((await request(port, 'GET', '/ping')).status, 200);
  });

  await t.test('an uploaded picture is stored under a name of the server and served back', async () => {
    const form = multipart([
      { name: 'method', value: 'post' },
      { name: 'sampleFile', filename: '../../evil.png', type: 'image/png', value: kPng },
    ]);
    const res = await request(port, 'POST', '/uploadImage', { ...form, headers: { ...form.headers } });
    assert.equal(res.status, 200);
    const { image } = JSON.parse(res.body);
    assert.match(image, /^uploads\/[0-9a-f-]{36}\.png$/);
    assert.ok(!fs.existsSync(path.join(imageDir, '..', 'evil.png')));
    const back = await request(port, 'GET', `/${image}`);
    assert.equal(back.status, 200);
    assert.equal(back.headers['content-type'], 'image/png');
    assert.deepEqual(back.body, kPng);
    // A client holding a copy asks whether it changed: unchanged answers 304 without the body.
    assert.ok(back.headers.etag && back.headers['last-modified']);
    const etagAgain = await request(port, 'GET', `/${image}`, { headers: { 'If-None-Match': back.headers.etag } });
    assert.equal(etagAgain.status, 304);
    assert.equal(etagAgain.body.length, 0);
    const dateAgain = await request(port, 'GET', `/${image}`, { headers: { 'If-Modified-Since': back.headers['last-modified'] } });
    assert.equal(dateAgain.status, 304);
    const stale = await request(port, 'GET', `/${image}`, { headers: { 'If-None-Match': '"other"' } });
    assert.equal(stale.status, 200);
  });

  const refused = [
    ['a file that is not an image type', [{ name: 'sampleFile', filename: 'a.txt', type: 'text/plain', value: 'hello' }], 400],
    ['an image type whose bytes are not that image', [{ name: 'sampleFile', filename: 'a.png', type: 'image/png', value: 'GIF89a' }], 400],
    ['a picture over the size cap', [{ name: 'sampleFile', filename: 'a.png', type: 'image/png', value: Buffer.concat([kPng, Buffer.alloc(2048)]) }], 413],
    ['a form without the picture', [{ name: 'method', value: 'post' }], 400],
  ];
  for (const [name, parts, status] of refused) {
    await t.test(`upload refused: ${name}`, async () => {
      const res = await request(port, 'POST', '/uploadImage', multipart(parts));
      assert.equal(res.status, status);
    });
  }

  await t.test('the size cap is inclusive', async () => {
    const upload = (bytes) => request(port, 'POST', '/uploadImage', multipart([{ name: 'sampleFile', filename: 'a.png', type: 'image/png', value: bytes }]));
    const exact = pngOf(2, 2, 1024 - kPng.length + 64);
    assert.equal(exact.length, 1024);
    assert.equal((await upload(exact)).status, 200, 'a file of exactly the cap');
    assert.equal((await upload(Buffer.concat([exact, Buffer.alloc(1)]))).status, 413, 'one byte more');
  });

  await t.test('upload refused: a picture declaring huge dimensions', async () => {
    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0, 0, 0xff, 0xc0, 0x00, 0x11, 0x08, 0x4e, 0x20, 0x4e, 0x20, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
    for (const [what, bytes, type] of [['PNG', pngOf(20000, 20000), 'image/png'], ['JPEG', jpeg, 'image/jpeg']]) {
      const res = await request(port, 'POST', '/uploadImage', multipart([{ name: 'sampleFile', filename: 'a', type, value: bytes }]));
      assert.equal(res.status, 400, what);
    }
  });

  await t.test('upload refused: a body that is not a multipart form', async () => {
    const res = await request(port, 'POST', '/uploadImage', { headers: { 'Content-Type': 'application/json' }, body: '{}' });
    assert.equal(res.status, 400);
  });

  await t.test('pictures outside the folder, or not pictures, are not served', async () => {
    for (const p of ['/../devserver-secret.png', '/%2e%2e/devserver-secret.png', '/..%2fdevserver-secret.png', '/settings.json', '/nothing.png']) {
      assert.equal((await request(port, 'GET', p)).status, 404, p);
    }
  });

  await t.test('a symbolic link inside the folder does not serve a file outside it', async () => {
    fs.symlinkSync(secret, path.join(imageDir, 'link.png'));
    fs.mkdirSync(path.join(imageDir, 'inside'));
    fs.writeFileSync(path.join(imageDir, 'inside', 'real.png'), kPng);
    fs.symlinkSync(path.dirname(imageDir), path.join(imageDir, 'up'));
    assert.equal((await request(port, 'GET', '/link.png')).status, 404);
    assert.equal((await request(port, 'GET', `/up/${path.basename(secret)}`)).status, 404);
    assert.equal((await request(port, 'GET', '/inside/real.png')).status, 200, 'a real file in a sub-folder is served');
  });

  await t.test('the server still answers after all that', async () => {
    assert.equal((await request(port, 'GET', '/ping')).status, 200);
  });
});

test('uploads: per-address rate, folder size, streaming to disk and unclaimed pictures', async (t) => {
  const imageDir = fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-uploads-'));
  const server = await startTestServer({ imageDir, uploadMaxBytes: 4096, uploadsPerMinute: 3, uploadClaimSeconds: 0.3 });
  t.after(async () => {
    await server.close();
    fs.rmSync(imageDir, { recursive: true, force: true });
  });
  const port = server.port;
  const upload = () => request(port, 'POST', '/uploadImage', multipart([{ name: 'sampleFile', filename: 'a.png', type: 'image/png', value: pngOf(4, 4, 2000) }]));
  const uploads = path.join(imageDir, 'uploads');

  await t.test('a file streams to a temporary file while it arrives', async () => {
    const form = multipart([{ name: 'sampleFile', filename: 'a.png', type: 'image/png', value: pngOf(4, 4, 3000) }]);
    const answer = new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: '/uploadImage', headers: form.headers }, (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode));
      });
      req.on('error', reject);
      req.write(form.body.subarray(0, 2000));
      const look = () => {
        const parts = fs.existsSync(uploads) ? fs.readdirSync(uploads).filter((n) => n.startsWith('.part-')) : [];
        if (parts.length === 1 && fs.statSync(path.join(uploads, parts[0])).size > 0) return req.end(form.body.subarray(2000));
        setTimeout(look, 10);
      };
      look();
    });
    assert.equal(await answer, 200);
    assert.deepEqual(fs.readdirSync(uploads).filter((n) => n.startsWith('.part-')), [], 'no temporary file is left');
  });

  await t.test('a picture no changeProfile claims is deleted; a claimed one stays', async () => {
    const [kept, dropped] = [await upload(), await upload()].map((r) => JSON.parse(r.body).image);
    const p = await signedIn(server);
    t.after(() => p.close());
    assert.equal((await p.request('changeProfile', { pp: kept })).status, 'success');
    assert.equal((await p.request('changeProfile', { pp: 'uploads/00000000-0000-0000-0000-000000000000.png' })).status, 'error', 'not an upload of ours');
    await new Promise((r) => setTimeout(r, 600));
    assert.ok(fs.existsSync(path.join(imageDir, kept)));
    assert.ok(!fs.existsSync(path.join(imageDir, dropped)));
    assert.equal((await request(port, 'GET', `/${dropped}`)).status, 404);
  });

  await t.test('one address gets a few uploads a minute', async () => {
    // Three were made above from this address.
    const res = await upload();
    assert.equal(res.status, 429);
  });

  await t.test('the folder has a total size', async () => {
    server.uploads.recent.clear(); // a new minute
    // Room for one upload of the cap (4096), and once it holds one more picture (2033), no more.
    server.uploads.limits.uploadDirMaxBytes = server.uploads.stored + 5000;
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await upload()).status);
    assert.deepEqual(statuses, [200, 507, 507]);
    // Deleted unclaimed pictures give their room back.
    await new Promise((r) => setTimeout(r, 600));
    server.uploads.recent.clear();
    assert.equal((await upload()).status, 200);
  });
});

test('TLS: a local authority made at first start, the same server on the second port', async (t) => {
  const https = require('https');
  const { io } = require('socket.io-client');
  const tlsDir = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-tls-')), 'tls');
  t.after(() => fs.rmSync(path.dirname(tlsDir), { recursive: true, force: true }));
  const server = await startTestServer({ tlsDir });
  t.after(() => server.close());
  const ca = fs.readFileSync(path.join(tlsDir, 'ca.pem'));
  assert.ok(fs.existsSync(path.join(tlsDir, 'server.pem')));
  assert.equal(fs.statSync(path.join(tlsDir, 'ca-key.pem')).mode & 0o077, 0, 'the keys are private');

  const get = (options) => new Promise((resolve, reject) => {
    https.get({ host: '127.0.0.1', port: server.tlsPort, path: '/config', ...options }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve(JSON.parse(Buffer.concat(chunks))));
    }).on('error', reject);
  });
  await t.test('the configuration asked over TLS points at the TLS port', async () => {
    const config = await get({ ca });
    assert.equal(config.proto, 'https');
    assert.equal(config.port, String(server.tlsPort));
    const clear = JSON.parse((await request(server.port, 'GET', '/config')).body);
    assert.equal(clear.proto, 'http', 'the clear port stays for the tests that need it');
    assert.equal(clear.port, String(server.port));
  });

  await t.test('a client that does not trust the authority is refused', async () => {
    await assert.rejects(get({}), /self[- ]signed|unable to verify|certificate/);
  });

  await t.test('a player signs in over wss://', async () => {
    const socket = io(`https://127.0.0.1:${server.tlsPort}`, { transports: ['websocket'], reconnection: false, forceNew: true, ca });
    t.after(() => socket.disconnect());
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('connect_error', reject);
    });
    const answer = new Promise((resolve) => socket.once('res', resolve));
    const { Cipher } = require('../src/cipher');
    const { kKey, kIv } = require('./helpers');
    const cipher = new Cipher(kKey, kIv);
    const envelope = { en: 'GAME_LOGIN', did: 'tls-device', token: '', data: { ult: 'guest', DeviceId: 'tls-device' } };
    socket.emit('req', { data: cipher.encrypt(JSON.stringify(envelope)) });
    const res = JSON.parse(cipher.decrypt((await answer).data)).data;
    assert.equal(res.en, 'GAME_LOGIN');
    assert.equal(res.status, 'success');
  });

  await t.test('a second start keeps the authority', async () => {
    const again = await startTestServer({ tlsDir });
    await again.close();
    assert.deepEqual(fs.readFileSync(path.join(tlsDir, 'ca.pem')), ca);
  });
});
