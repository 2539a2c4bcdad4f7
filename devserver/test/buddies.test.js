'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, signedIn, autoPlay } = require('./helpers');

const ids = (e) => e.data.map((b) => b._id);

test('buddies: one request per pair, accepted once, online while connected, removed on both sides', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((x) => x.close()));

  assert.equal((await a.request('addBuddy', { BuId: a.playerId })).status, 'error', 'a request to oneself');
  const card = b.waitFor('addBuddyReq');
  assert.equal((await a.request('addBuddy', { BuId: b.playerId })).status, 'success');
  const req = (await card).data;
  assert.equal(req._id, a.playerId);
  assert.equal(req.s, 'asked');
  for (const [from, to] of [[a, b], [b, a]]) {
    const again = await from.request('addBuddy', { BuId: to.playerId });
    assert.equal(again.status, 'error', 'a second request of the same pair');
  }
  assert.deepEqual(ids(await b.request('buddyNotification')), [a.playerId]);
  assert.deepEqual(ids(await a.request('buddyNotification')), [], 'the asker has nothing to answer');

  const answered = await b.request('handelBuddyReq', { accepted: 1, s: req.s, _id: req._id });
  assert.equal(answered.status, 'success');
  assert.deepEqual(answered.data, { accepted: 1, _id: a.playerId });
  assert.deepEqual((await b.request('buddyNotification')).data, [], 'answered, so no longer waiting');
  const twice = await b.request('handelBuddyReq', { accepted: 1, s: req.s, _id: req._id });
  assert.equal(twice.status, 'error', 'accepting twice');
  assert.equal((await a.request('addBuddy', { BuId: b.playerId })).message, 'Already a buddy');

  const list = await a.request('buddyList');
  assert.deepEqual(list.data.map((x) => [x._id, x.isOnline]), [[b.playerId, 1]]);
  b.close();
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual((await a.request('buddyList')).data.map((x) => x.isOnline), [0], 'offline once gone');

  await a.request('removeBuddy', { BuId: b.playerId });
  assert.deepEqual((await a.request('buddyList')).data, []);
  assert.equal(server.storage.buddyStatus(b.playerId, a.playerId), null, 'gone from the other side too');
});

test('an answer to a request that was withdrawn is refused', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((x) => x.close()));
  await a.request('addBuddy', { BuId: b.playerId });
  await a.request('removeBuddy', { BuId: b.playerId });
  const late = await b.request('handelBuddyReq', { accepted: 1, s: 'asked', _id: a.playerId });
  assert.equal(late.status, 'error');
  assert.deepEqual((await b.request('buddyList')).data, []);
});

test('leaderboards: best first, ratios from the games played, players without games left out', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const { storage } = server;
  const made = [];
  for (const [chips, played, won] of [[500, 10, 4], [90000, 4, 4], [20000, 0, 0]]) {
    const { player } = storage.findOrCreate({ kind: 'guest', providerId: `seed${chips}` }, { startingChips: chips, today: '', now: 0 });
    storage.db.prepare('UPDATE players SET games_played = ?, games_won = ? WHERE id = ?').run(played, won, player.id);
    made.push(player.id);
  }
  const top = (await p.request('leaderBoard')).data;
  assert.deepEqual(top.map((x) => x.chips), [90000, 20000, 10000, 500]);
  const ratio = (await p.request('leaderBoardWinRatio')).data;
  assert.deepEqual(ratio.map((x) => x._id), [made[1], made[0]]);
  assert.deepEqual(ratio[1].partnersShipStatus, { gamePlayed: 10, gameWon: 4, winratio: 0.4 });
});

test('a big enough win is announced to everyone signed in and listed at the next sign-in', async (t) => {
  const server = await startTestServer({ winnerNotificationChips: 1 });
  t.after(() => server.close());
  const p = await signedIn(server);
  const watcher = await signedIn(server);
  t.after(() => [p, watcher].forEach((x) => x.close()));
  autoPlay(p);
  await p.request('selectTableAndJoin', { bv: 100, _ip: 1, gameType: 'normal', ms: 4 }, 'GT');
  const result = await p.waitFor('userWinner', () => true, { timeout: 20000 });
  const mine = result.data.pi.find((x) => x._id === p.playerId);
  const name = server.storage.get(p.playerId).name;
  await new Promise((r) => setTimeout(r, 100));
  const announced = watcher.events.filter((e) => e.en === 'winnerNotification');
  if (mine.won > 0) {
    assert.equal(announced.length, 1);
    assert.equal(announced[0].data.message, `${name} won ${mine.won} chips!`);
    assert.match(announced[0].data.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
    const later = await signedIn(server);
    t.after(() => later.close());
    const list = await later.waitFor('winnerNotificationList', () => true, { since: 0 });
    assert.deepEqual(list.data, [announced[0].data]);
  } else {
    assert.equal(announced.length, 0, 'a lost game announces nothing');
  }
});

test('a win below the setting is not announced', async (t) => {
  const server = await startTestServer({ winnerNotificationChips: 1e9 });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  autoPlay(p);
  await p.request('selectTableAndJoin', { bv: 100, _ip: 1, gameType: 'normal', ms: 4 }, 'GT');
  await p.waitFor('userWinner', () => true, { timeout: 20000 });
  await new Promise((r) => setTimeout(r, 100));
  assert.equal(p.events.filter((e) => e.en === 'winnerNotification').length, 0);
});
