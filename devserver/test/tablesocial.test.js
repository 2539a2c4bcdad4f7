'use strict';
// Chat limits, gifts' chip conservation, invitations, spectators and their requests to play.
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, signedIn } = require('./helpers');

async function privateTable(server, count) {
  const players = [];
  for (let i = 0; i < count; i++) players.push(await signedIn(server));
  const gt = await players[0].request('createPrivateTable', { bv: 100, ms: 4 }, 'GT');
  for (const p of players.slice(1)) await p.request('joinPrivateTable', { code: gt.data.privateTableCode }, 'GT');
  return { players, table: server.lobby.tableOf(players[0].playerId) };
}

function befriend(server, a, b) {
  server.storage.setBuddy(a.playerId, b.playerId, 'buddy');
  server.storage.setBuddy(b.playerId, a.playerId, 'buddy');
}

test('chat: cut at 200 characters, direction overrides refused, and a flood is refused', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const { players: [a, b] } = await privateTable(server, 2);
  t.after(() => [a, b].forEach((p) => p.close()));

  const long = 'क'.repeat(300);
  const heard = b.waitFor('sendMsg');
  await a.request('sendMsg', { msg: long });
  assert.equal(Array.from((await heard).data.msg).length, 200, 'cut at 200 characters, not code units');

  // Control characters are replaced and markup stays text (the player-text test shows both).
  const refusals = [
    [{ msg: '   \n ' }, 'Empty message'],
    [{ msg: 'flip \u202e olleh' }, 'Messages cannot hold direction overrides.'],
  ];
  for (const [data, message] of refusals) {
    const e = await a.request('sendMsg', data);
    assert.equal(e.status, 'error');
    assert.equal(e.message, message);
  }
  await new Promise((r) => setTimeout(r, 2100)); // refused messages count against the rate too
  const heart = b.waitFor('sendMsg');
  await a.request('sendMsg', { msg: 'I <3 this' });
  assert.equal((await heart).data.msg, 'I <3 this', 'a plain "<" is text');

  // A burst of 20 within a second: a few reach the table, the rest get an error envelope.
  await new Promise((r) => setTimeout(r, 2100));
  const before = b.events.filter((e) => e.en === 'sendMsg').length;
  const mark = a.events.length;
  for (let i = 0; i < 20; i++) a.send('sendMsg', { msg: `spam ${i}` });
  await a.waitFor('sendMsg', (e) => e.status === 'error' && e.message === 'You are sending messages too fast.', { since: mark });
  await new Promise((r) => setTimeout(r, 200));
  const delivered = b.events.filter((e) => e.en === 'sendMsg').length - before;
  const refused = a.events.slice(mark).filter((e) => e.en === 'sendMsg' && e.status === 'error').length;
  assert.equal(delivered, 5);
  assert.equal(refused, 15);
  assert.ok(server.lobby.tableOf(a.playerId).chat.length <= 50, 'the history stays bounded');
});

test('a gift to all charges the giver once per receiver and keeps the chip sum', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const { players } = await privateTable(server, 3);
  t.after(() => players.forEach((p) => p.close()));
  const [a, b] = players;
  const total = server.storage.totalChips();

  const seen = b.waitFor('buyGift');
  await a.request('buyGift', { type: 'all', chips: 1, gift_index: 1, from: 0, to: 1 }, 'UC');
  assert.deepEqual((await seen).data, { from: 0, gift: 1, to: 1, type: 'all' });
  assert.equal(server.storage.chips(a.playerId), 10000 - 200 * 2);
  assert.equal(server.storage.totalChips(), total);

  const refusals = [
    [{ type: 'one', gift_index: 0, to: 3 }, 'Nobody to give a gift to'],
    [{ type: 'one', gift_index: 8, to: 1 }, 'Invalid gift'],
    [{ type: 'all', gift_index: 7, to: 1 }, null],
  ];
  server.storage.applyDeltas([{ id: a.playerId, delta: -(server.storage.chips(a.playerId) - 1000) }]);
  const poorTotal = server.storage.totalChips();
  for (const [data, message] of refusals) {
    const e = await a.request('buyGift', data);
    assert.equal(e.status, 'error');
    if (message) assert.equal(e.message, message);
    else assert.equal(e.message, 'You do not have enough chips.');
  }
  assert.equal(server.storage.chips(a.playerId), 1000, 'a refused gift costs nothing');
  assert.equal(server.storage.totalChips(), poorTotal);
});

test('invited, watching, asking to play and seated; each step only for who may take it', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const { players: [a, b], table } = await privateTable(server, 2);
  const c = await signedIn(server);
  const stranger = await signedIn(server);
  t.after(() => [a, b, c, stranger].forEach((p) => p.close()));
  befriend(server, a, c);

  // Only a seated player invites; only an invited player accepts.
  assert.equal((await c.request('inviteWatchingModeUser', { inviteUser: [] })).status, 'error');
  const card = c.waitFor('inviteWatchingModeUser');
  await a.request('inviteWatchingModeUser', { inviteUser: [server.storage.get(c.playerId).name] });
  const invitation = (await card).data;
  assert.equal(invitation.tableId, table.id);
  assert.equal(invitation._ip, 1);
  const uninvited = await stranger.request('acceptWatchingModeReq', { userName: 'x', tableId: table.id });
  assert.equal(uninvited.message, 'You were not invited to this table.');
  assert.equal((await c.request('playingReqForWatchUser')).status, 'error', 'only a spectator asks to play');

  // Watching: the table without any hand; the seated players' events reach the spectator.
  const gt = await c.request('acceptWatchingModeReq', { userName: invitation.senderUser, oppSeat: 0, tableId: table.id }, 'GT');
  assert.ok(gt.data.pi.every((p) => p._id !== c.playerId && p.cards.length === 0));
  assert.ok(table.spectators.has(c.playerId));
  const chat = c.waitFor('sendMsg');
  await b.request('sendMsg', { msg: 'नमस्ते' });
  assert.equal((await chat).data.msg, 'नमस्ते');

  // Asking to play: a card to the seated players; only a seated player accepts it.
  const ask = a.waitFor('playingReqForWatchUser');
  await c.request('playingReqForWatchUser', {}, 'playReqSent');
  const request = (await ask).data;
  assert.equal(request.inviteUser, server.storage.get(c.playerId).name);
  const bySpectator = await c.request('acceptWatchingModeReq', { userName: request.inviteUser, tbid: table.id });
  assert.equal(bySpectator.status, 'error');
  const seated = c.waitFor('GT');
  await a.request('acceptWatchingModeReq', { userName: request.inviteUser, tbid: table.id });
  assert.ok((await seated).data.pi.some((p) => p._id === c.playerId));
  assert.ok(table.seatOf(c.playerId));
  assert.equal(table.spectators.size, 0);

  // An invitation to a table that closed.
  const gone = await stranger.request('acceptWatchingModeReq', { userName: 'x', tableId: 'closed-table' });
  assert.equal(gone.message, 'That table is no longer open.');
});

test('a spectator who leaves goes back to the lobby; a closing table sends its spectators there', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const { players: [a], table } = await privateTable(server, 1);
  const c = await signedIn(server);
  t.after(() => [a, c].forEach((p) => p.close()));
  befriend(server, a, c);
  const card = c.waitFor('inviteWatchingModeUser');
  await a.request('inviteWatchingModeUser', { inviteUser: [server.storage.get(c.playerId).name] });
  await card;
  await c.request('acceptWatchingModeReq', { tableId: table.id, userName: 'x' }, 'GT');
  const back = c.waitFor('leaveRoom');
  await a.request('leaveTable', {});
  await back;
  assert.equal(server.lobby.tables.has(table.id), false);
  assert.equal(server.lobby.watchOf(c.playerId), null);
});
