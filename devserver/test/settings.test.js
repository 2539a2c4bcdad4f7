'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { loadSettings, kDefaultEncKey, kDefaultEncIv } = require('../src/settings');
const { Cipher } = require('../src/cipher');

test('the cipher strings come from the build settings file, with defaults while it is missing', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-settings-'));
  const build = path.join(dir, 'build.json');
  const missing = loadSettings({ buildSettingsPath: build }, {});
  assert.equal(missing.encKey, kDefaultEncKey);
  assert.equal(missing.encIv, kDefaultEncIv);
  fs.writeFileSync(build, JSON.stringify({ EncKeyString: 'K'.repeat(32), EncIvString: 'I'.repeat(16) }));
  const present = loadSettings({}, { BUILD_SETTINGS: build });
  assert.equal(present.encKey, 'K'.repeat(32));
  assert.equal(present.encIv, 'I'.repeat(16));
  fs.rmSync(dir, { recursive: true, force: true });
});

test('environment variables override the settings file', () => {
  const s = loadSettings({}, { PORT: '8123', TURN_TIME: '0.5', IS_DEV_MODE: 'true', DB_PATH: '/tmp/x.sqlite' });
  assert.equal(s.port, 8123);
  assert.equal(s.turnTimeSeconds, 0.5);
  assert.equal(s.IS_DEV_MODE, true);
  assert.equal(s.dbPath, '/tmp/x.sqlite');
  assert.throws(() => loadSettings({}, { PORT: 'seventy' }), /PORT/);
});

test('cipher: AES-CBC with PKCS#7 and Base64, the same text for the same message', () => {
  const c = new Cipher('0123456789abcdef', 'fedcba9876543210');
  // Known answer, from: printf '%s' '{"en":"hb"}' | openssl enc -aes-128-cbc -K <hex key> -iv <hex iv> -base64
  assert.equal(c.encrypt('{"en":"hb"}'), 'JwrP8WfBOX0x+j7LFW2k9g==');
  const text = JSON.stringify({ en: 'sendMsg', data: { msg: 'नमस्ते ਸਤਿ ਸ੍ਰੀ ਅਕਾਲ' } });
  assert.equal(c.encrypt(text), c.encrypt(text));
  assert.equal(c.decrypt(c.encrypt(text)), text);
  for (const key of ['K'.repeat(24), 'K'.repeat(32)]) assert.equal(new Cipher(key, 'I'.repeat(16)).decrypt(new Cipher(key, 'I'.repeat(16)).encrypt('x')), 'x');
  for (const bad of ['', '%%%', 'AAAA', c.encrypt(text).slice(0, 20)]) assert.throws(() => c.decrypt(bad));
  assert.throws(() => new Cipher('short', 'I'.repeat(16)), /key/);
  assert.throws(() => new Cipher('K'.repeat(16), 'short'), /IV/);
});
