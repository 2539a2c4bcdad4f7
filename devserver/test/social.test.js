'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { serverWithPlayers } = require('./helpers');

test('every request of the lobby and the profile gets an answer, never silence', async (t) => {
  const { players: [p, other] } = await serverWithPlayers(t, 2);

  const cases = [
    ['levelBonus', {}, 'levelBonus', 'success'],
    ['leaderBoard', {}, 'leaderBoard', 'success'],
    ['leaderBoardWinRatio', {}, 'leaderBoardWinRatio', 'success'],
    ['buddyList', {}, 'buddyList', 'success'],
    ['buddyNotification', {}, 'buddyNotification', 'success'],
    ['buddyListForWatch', {}, 'buddyListForWatch', 'success'],
    ['userProfile', { userId: other.playerId }, 'userProfile', 'success'],
    ['userProfile', { userId: 'nobody' }, 'userProfile', 'error'],
    ['UMP', { un: '  Ravi\nK ' }, 'UMP', 'success'],
    ['UMP', { un: '' }, 'UMP', 'error'],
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
  for (const [en, data, answer, status] of cases) {
    const e = await p.request(en, data, answer);
    assert.equal(e.status, status, `${en} ${JSON.stringify(data)}: ${e.message}`);
  }
  const profile = await p.request('userProfile', { userId: p.playerId });
  assert.equal(profile.data.userName, 'Ravi K');
  assert.equal(profile.data.pp, '7');
});

test('chips move only by the server\'s prices and every change is announced with "UC"', async (t) => {
  const { server, players: [p] } = await serverWithPlayers(t, 1);

  const uc = p.waitFor('UC');
  await p.request('buyAvatar', { index: 2, chips: 1 });
  assert.equal((await uc).data.chips, 10000 - 600, 'avatar 2 costs 600 whatever the client says');
  const again = await p.request('buyAvatar', { index: 2, chips: 0 });
  assert.deepEqual(again.data.avatars, [2]);
  assert.equal(server.storage.chips(p.playerId), 9400, 'an owned avatar is only selected');

  const video = p.waitFor('UC', (e) => e.data.chips === 9900);
  const claim = await p.request('collectBonus', { bonus: 1000000 });
  assert.equal(claim.data.bonus, 500);
  await video;
  assert.equal((await p.request('collectBonus', { bonus: 500 })).status, 'error', 'one reward a minute');

  server.storage.set(p.playerId, 'timer_bonus_at', 0);
  const timer = await p.request('CollectTimerBonus');
  const prize = timer.data.bonus.total_chips;
  assert.equal(server.settings.TIMER_BONUS[timer.data.bonus.bonus_index], prize);
  assert.equal(server.storage.chips(p.playerId), 9900 + prize);
  assert.equal((await p.request('CollectTimerBonus')).status, 'error');
});

test('chat and gifts at a table reach every seated player', async (t) => {
  const { players: [a, b] } = await serverWithPlayers(t, 2, { robotWaitSeconds: 10 });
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
