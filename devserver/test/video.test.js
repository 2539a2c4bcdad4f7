'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const { startTestServer, signedIn, autoPlay } = require('./helpers');

function get(port, urlPath) {
  return new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: urlPath }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

test('every second game of a table names the clip the server made, and the server serves it', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-video-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startTestServer({ videoEveryGames: 2, videoFile: path.join(dir, 'table.mp4') });
  t.after(() => server.close());
  assert.ok(server.tableVideo, 'gst-launch-1.0 made the clip');
  const clip = await get(server.port, '/videos/table.mp4');
  assert.equal(clip.status, 200);
  assert.equal(clip.headers['content-type'], 'video/mp4');
  assert.equal(clip.body.subarray(4, 8).toString(), 'ftyp');

  const a = await signedIn(server);
  t.after(() => a.close());
  autoPlay(a);
  await a.request('selectTableAndJoin', { bv: 100, _ip: 1, gameType: 'normal', ms: 4 }, 'GT');
  const names = [];
  for (let game = 0; game < 2; game += 1) {
    const since = a.events.length;
    const rts = await a.waitFor('RTS', () => true, { timeout: 20000, since });
    const result = await a.waitFor('userWinner', () => true, { timeout: 20000, since });
    assert.equal(result.data.playVideo, rts.data.playVideo);
    names.push(rts.data.playVideo);
  }
  assert.deepEqual(names, ['', `http://127.0.0.1:${server.port}/videos/table.mp4`]);
});

test('without the setting no game names a video and the address answers 404', async (t) => {
  const server = await startTestServer({ videoEveryGames: 0 });
  t.after(() => server.close());
  assert.equal(server.tableVideo, null);
  assert.equal((await get(server.port, '/videos/table.mp4')).status, 404);
});
