'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('http');
const { startTestServer, signedIn, Player } = require('./helpers');

function call(server, method, path, body) {
  return new Promise((resolve, reject) => {
    const text = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
    const req = http.request({ host: '127.0.0.1', port: server.port, method, path, headers: { 'Content-Type': 'application/json' } }, (res) => {
      let data = '';
      res.on('data', (c) => (data += c));
      res.on('end', () => resolve({ status: res.statusCode, body: data ? JSON.parse(data) : null }));
    });
    req.on('error', reject);
    req.end(text);
  });
}

// Opens a push stream and collects its events.
function openStream(server, token) {
  const events = [];
  const waiters = [];
  const req = http.get({ host: '127.0.0.1', port: server.port, path: `/push/stream?token=${encodeURIComponent(token)}` });
  const ready = new Promise((resolve) => req.on('response', (res) => {
    let buffer = '';
    res.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n\n')) >= 0) {
        const block = buffer.slice(0, end);
        buffer = buffer.slice(end + 2);
        const event = (block.match(/^event: (.*)$/m) || [])[1];
        const data = (block.match(/^data: (.*)$/m) || [])[1];
        if (event) events.push({ event, data: JSON.parse(data) });
        for (const w of waiters.splice(0)) w();
      }
    });
    resolve(res.statusCode);
  }));
  const next = async (count) => {
    while (events.length < count) await new Promise((r) => waiters.push(r));
    return events;
  };
  return { ready, next, close: () => req.destroy() };
}

const batch = (install, events, dropped = 0) => ({ install, dropped, events });
const event = (seq, name, at = 1735000000) => ({ seq, name, params: null, at });

test('analytics batches are stored once per install and sequence, counted by name and day', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  assert.equal((await call(server, 'POST', '/analytics', batch('a', [event(1, 'Buddies'), event(2, 'normal')]))).body.stored, 2);
  // The same batch again (its answer was lost): nothing counted twice.
  assert.equal((await call(server, 'POST', '/analytics', batch('a', [event(1, 'Buddies'), event(2, 'normal'), event(3, 'normal')], 7))).body.stored, 1);
  assert.equal((await call(server, 'POST', '/analytics', batch('b', [event(1, 'normal', 1735100000)]))).body.stored, 1);
  const report = (await call(server, 'GET', '/analytics/report')).body;
  assert.deepEqual(report.counts, [
    { name: 'Buddies', day: '2024-12-24', count: 1 },
    { name: 'normal', day: '2024-12-24', count: 2 },
    { name: 'normal', day: '2024-12-25', count: 1 },
  ]);
  assert.equal(report.dropped, 7);
  // Batches that are not batches are refused whole.
  for (const bad of ['{', batch('', [event(1, 'x')]), batch('a', [{ seq: 'x', name: 'y' }]), batch('a', 'no')]) {
    assert.equal((await call(server, 'POST', '/analytics', bad)).status, 400);
  }
  server.services.refuseAnalytics = true;
  assert.equal((await call(server, 'POST', '/analytics', batch('a', [event(9, 'x')]))).status, 500);
});

test('a buddy request and an invitation reach a player who is away over the push stream', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const token = (await call(server, 'POST', '/push/register', { device: 'away-device' })).body.token;
  assert.ok(token.length >= 20);
  // The same device keeps its token.
  assert.equal((await call(server, 'POST', '/push/register', { device: 'away-device' })).body.token, token);
  assert.equal((await call(server, 'GET', '/push/stream?token=nope')).status, 404);

  const away = await new Player(server, { did: 'away-device' }).connect();
  await away.login({ firebaseTokenId: token });
  const awayId = away.playerId;
  away.close();
  await new Promise((r) => setTimeout(r, 50));

  const asker = await signedIn(server);
  t.after(() => asker.close());
  // Sent while no stream is open: held for the next one.
  await asker.request('addBuddy', { BuId: awayId });
  const stream = openStream(server, token);
  t.after(() => stream.close());
  assert.equal(await stream.ready, 200);
  const [first] = await stream.next(1);
  assert.equal(first.event, 'message');
  assert.equal(first.data.kind, 'buddyRequest');
  assert.equal(first.data.data._id, asker.playerId);

  // The token refresh reaches the open stream, and messages follow the new token.
  const fresh = server.services.rotate(token);
  const events = await stream.next(2);
  assert.deepEqual(events[1], { event: 'token', data: { token: fresh } });
  assert.equal(server.services.toPlayer(awayId, { kind: 'timerBonus', title: 't', body: 'b', data: {} }), 1);
  assert.equal((await stream.next(3))[2].data.kind, 'timerBonus');
  // A connected player gets no push.
  assert.equal(server.services.toPlayer(asker.playerId, { kind: 'timerBonus' }), 0);
});
