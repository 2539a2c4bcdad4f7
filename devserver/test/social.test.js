'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, signedIn, Player } = require('./helpers');

test('every request of the lobby and the profile gets an answer, never silence', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  const other = await signedIn(server);
  t.after(() => [p, other].forEach((x) => x.close()));

  const cases = [
    ['levelBonus', {}, 'levelBonus', 'success'],
    ['leaderBoard', {}, 'leaderBoard', 'success'],
    ['leaderBoardWinRatio', {}, 'leaderBoardWinRatio', 'success'],
    ['buddyList', {}, 'buddyList', 'success'],
    ['buddyNotification', {}, 'buddyNotification', 'success'],
    ['buddyListForWatch', {}, 'buddyListForWatch', 'success'],
    ['userProfile', { userId: other.playerId }, 'userProfile', 'success'],
    ['userProfile', { userId: 'nobody' }, 'userProfile', 'error'],
    ['UMP', { un: 'Ravi\u0007' }, 'UMP', 'success'],  // the control character is replaced
    ['UMP', { un: 'a'.repeat(21) }, 'UMP', 'success'],  // cut to 20 code points
    ['UMP', { un: '  Ravi\nK ' }, 'UMP', 'success'],
    ['UMP', { un: '' }, 'UMP', 'error'],
    ['UMP', { un: '<color=#ff0000>Ravi' }, 'UMP', 'error'],
    ['buyAvatar', { index: 10, chips: 0 }, 'buyAvatar', 'error'],
    ['buyAvatar', { index: -1, chips: 0 }, 'buyAvatar', 'error'],
    ['changeProfile', { pp: 'uploads/00000000-0000-4000-8000-000000000000.png' }, 'changeProfile', 'error'],
    ['changeProfile', { pp: '10' }, 'changeProfile', 'error'],
    ['LANG', { lang: 'hi' }, 'LANG', 'success'],
    ['LANG', { lang: 'xx' }, 'LANG', 'error'],
    ['userReview', { msg: 'fun', rating: 5 }, 'userReview', 'success'],
    ['userReview', { msg: 'fun', rating: 9 }, 'userReview', 'error'],
    ['changeProfile', { pp: '../../etc/passwd' }, 'changeProfile', 'error'],
    ['changeProfile', { pp: '7' }, 'changeProfile', 'success'],
    ['CollectTimerBonus', {}, 'CollectTimerBonus', 'error'],
    ['chatHistory', { lastId: '' }, 'chatHistory', 'success'],
    ['sendMsg', { msg: 'hello' }, 'sendMsg', 'error'],
    ['buyGift', { type: 'one', chips: 100, gift_index: 0, from: 0, to: 1 }, 'buyGift', 'error'],
    ['inviteWatchingModeUser', { inviteUser: [] }, 'inviteWatchingModeUser', 'error'],
    ['acceptWatchingModeReq', { userName: 'x', tableId: 'none' }, 'acceptWatchingModeReq', 'error'],
    ['handelBuddyReq', { accepted: 1, s: '', _id: other.playerId }, 'handelBuddyReq', 'error'],
    ['withdrawChips', { id: 1 }, 'withdrawChips', 'error'],
    ['buyShopItem', { shop_id: 'x' }, 'buyShopItem', 'error'],
  ];
  server.storage.set(p.playerId, 'avatars', '[7]'); // bought earlier
  for (const [en, data, answer, status] of cases) {
    const e = await p.request(en, data, answer);
    assert.equal(e.status, status, `${en} ${JSON.stringify(data)}: ${e.message}`);
  }
  const profile = await p.request('userProfile', { userId: p.playerId });
  assert.equal(profile.data.userName, 'Ravi K');
  assert.equal(profile.data.pp, '7');
});

test('chips move only by the server\'s prices and every change is announced with "UC"', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());

  server.storage.set(p.playerId, 'avatars', '[]'); // not the avatar given with the account
  const uc = p.waitFor('UC');
  await p.request('buyAvatar', { index: 2, chips: 1 });
  assert.equal((await uc).data.chips, 10000 - 600, 'avatar 2 costs 600 whatever the client says');
  const again = await p.request('buyAvatar', { index: 2, chips: 0 });
  assert.deepEqual(again.data.avatars, [2]);
  assert.equal(server.storage.chips(p.playerId), 9400, 'an owned avatar is only selected');

  const claim = await p.request('collectBonus', { bonus: 1000000 });
  assert.equal(claim.status, 'error', 'no reward without a watched video');
  assert.equal(server.storage.chips(p.playerId), 9400);

  server.storage.set(p.playerId, 'timer_bonus_at', 0);
  const timer = await p.request('CollectTimerBonus');
  const prize = timer.data.bonus.total_chips;
  assert.equal(server.settings.TIMER_BONUS[timer.data.bonus.bonus_index], prize);
  assert.equal(server.storage.chips(p.playerId), 9400 + prize);
  assert.equal((await p.request('CollectTimerBonus')).status, 'error');
});

test('chat and gifts at a table reach every seated player', async (t) => {
  const server = await startTestServer({ robotWaitSeconds: 10 });
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((x) => x.close()));
  await a.request('selectTableAndJoin', { bv: 100, ms: 4 }, 'GT');
  await b.request('selectTableAndJoin', { bv: 100, ms: 4 }, 'GT');

  const heard = b.waitFor('sendMsg');
  await a.request('sendMsg', { msg: 'hi\nthere' });
  const msg = (await heard).data;
  assert.equal(msg.msg, 'hi there');
  assert.equal(msg.userId, a.playerId);
  assert.match(msg.time, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$/);
  assert.equal((await b.request('chatHistory', { lastId: '' })).data[0].msg, 'hi there');

  const gift = b.waitFor('buyGift');
  const charged = a.waitFor('UC');
  await a.request('buyGift', { type: 'one', chips: 1, gift_index: 2, from: 0, to: 1 });
  assert.deepEqual((await gift).data, { from: 0, gift: 2, to: 1, type: 'one' });
  assert.equal((await charged).data.chips, 10000 - 300);
});

test('an avatar becomes the picture only when the player owns it', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const fresh = server.storage.get(p.playerId);
  assert.deepEqual(JSON.parse(fresh.avatars), [Number(fresh.pp)], 'a new account owns the avatar it was given');

  const paid = (Number(fresh.pp) + 1) % 10;
  const refused = await p.request('changeProfile', { pp: String(paid) });
  assert.equal(refused.status, 'error', 'a paid avatar is not free through changeProfile');
  assert.equal(server.storage.get(p.playerId).pp, fresh.pp);
  assert.equal(server.storage.chips(p.playerId), 10000);

  await p.request('buyAvatar', { index: paid, chips: 200 + 200 * paid });
  assert.equal((await p.request('changeProfile', { pp: fresh.pp })).status, 'success', 'the given one is owned');
  assert.equal((await p.request('changeProfile', { pp: String(paid) })).status, 'success', 'and the bought one');
  assert.equal(server.storage.get(p.playerId).pp, String(paid));

  // A sign-in naming an avatar does not hand it out either.
  const other = await new Player(server).connect();
  t.after(() => other.close());
  await other.login({ ult: 'gmail', gid: 'g-1', un: 'G', pp: '9' });
  const made = server.storage.get(other.playerId);
  assert.deepEqual(JSON.parse(made.avatars), [Number(made.pp)]);
});

test('player text is stored and relayed normalised', async (t) => {
  const server = await startTestServer({ robotWaitSeconds: 10 });
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((x) => x.close()));
  await a.request('selectTableAndJoin', { bv: 100, ms: 4 }, 'GT');
  await b.request('selectTableAndJoin', { bv: 100, ms: 4 }, 'GT');

  const cases = [
    ['lone surrogates', 'a\ud800b\udc00c', 'a\ufffdb\ufffdc'],
    ['control characters', 'ring\u0007 esc\u001b[31m nul\u0000 del\u007f', 'ring\ufffd esc\ufffd[31m nul\ufffd del\ufffd'],
    ['line breaks and tabs', 'one\r\n\ttwo', 'one two'],
    ['a cut that would split an emoji', 'x'.repeat(199) + '\u{1F600}\u{1F600}', 'x'.repeat(199) + '\u{1F600}'],
    ['a limit counted in code points', '\u{1F600}'.repeat(250), '\u{1F600}'.repeat(200)],
    ['markup stays text', '<color=#ff0000>EVIL', '<color=#ff0000>EVIL'],
  ];
  for (const [what, sent, shown] of cases) {
    await new Promise((r) => setTimeout(r, 450));  // within the chat's rate limit
    const heard = b.waitFor('sendMsg', (e) => e.data.userId === a.playerId, { since: b.events.length });
    a.send('sendMsg', { msg: sent });
    assert.equal((await heard).data.msg, shown, what);
    assert.equal((await b.request('chatHistory', { lastId: '' })).data[0].msg, shown, `${what}, in the history`);
  }

  const named = await a.request('UMP', { un: 'Ra\u0007vi\u001b \ud83d' + '\u{1F600}'.repeat(30) });
  const expected = 'Ra\ufffdvi\ufffd \ufffd' + '\u{1F600}'.repeat(12);
  assert.equal(named.data.un, expected);
  assert.equal(server.storage.get(a.playerId).name, expected);
  assert.equal([...expected].length, 20);
});
