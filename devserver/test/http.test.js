'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { startTestServer } = require('./helpers');

const kConfigKeys = ['host', 'port', 'proto', 'IS_DEV_MODE', 'FRONTEND_LOG', 'NRT', 'AV', 'IV', 'MORE_GAME_URL', 'TimerBonusTime', 'PRIVATE_WAGER', 'DAILY_BONUS', 'TIMER_BONUS', 'referralBonus', 'JANUS_URL'];
const kPng = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(64, 1)]);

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
  const server = await startTestServer({ imageDir, uploadMaxBytes: 1024 });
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

  await t.test('upload refused: a body that is not a multipart form', async () => {
    const res = await request(port, 'POST', '/uploadImage', { headers: { 'Content-Type': 'application/json' }, body: '{}' });
    assert.equal(res.status, 400);
  });

  await t.test('pictures outside the folder, or not pictures, are not served', async () => {
    for (const p of ['/../devserver-secret.png', '/%2e%2e/devserver-secret.png', '/..%2fdevserver-secret.png', '/settings.json', '/nothing.png']) {
      assert.equal((await request(port, 'GET', p)).status, 404, p);
    }
  });

  await t.test('the server still answers after all that', async () => {
    assert.equal((await request(port, 'GET', '/ping')).status, 200);
  });
});
