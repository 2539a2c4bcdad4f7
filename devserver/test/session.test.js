'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, Player, signedIn } = require('./helpers');

const kLoginKeys = ['_id', 'userName', 'email', 'chips', 'pp', 'fid', 'referralCode', 'new', 'level', 'xp', 'remainTimer', 'avatars', 'ult', 'lang'];

test('sign-in', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const players = [];
  t.afterEach(() => players.splice(0).forEach((p) => p.close()));
  const connect = async (options) => {
    const p = await new Player(server, options).connect();
    players.push(p);
    return p;
  };

  await t.test('a new guest gets every key of the answer, a token and 10,000 chips', async () => {
    const p = await connect();
    const answer = await p.login();
    assert.equal(answer.status, 'success');
    for (const key of kLoginKeys) assert.ok(key in answer.data, `missing ${key}`);
    assert.equal(answer.data.new, true);
    assert.equal(answer.data.chips, 10000);
    assert.equal(answer.data.ult, 'guest');
    assert.equal(answer.data.bonus, undefined, 'no daily bonus on the day the account is made');
    assert.equal(answer.data.tbid, undefined);
    assert.match(answer.token, /^[0-9a-f]{48}$/);
  });

  await t.test('the same device signs in to the same account, with a fresh token', async () => {
    const first = await connect({ did: 'device-same' });
    const a = await first.login();
    first.close();
    const second = await connect({ did: 'device-same' });
    const b = await second.login();
    assert.equal(b.data._id, a.data._id);
    assert.equal(b.data.new, false);
    assert.notEqual(b.token, a.token);
  });

  await t.test('fb, gmail and apple accounts are found by the provider id', async () => {
    const id = server.identity;
    const proofOf = {
      fb: () => {
        const token = `fb-token-${Math.random()}`;
        id.accessTokens.set(token, { provider: 'fb', account: { sub: 'fb-123' }, expires: Date.now() + 60e3 });
        return { accessToken: token };
      },
      gmail: () => ({ idToken: id.signIdToken('google', { sub: 'gmail-123', name: 'Asha' }) }),
      apple: () => ({ idToken: id.signIdToken('apple', { sub: 'apple-123', name: 'Asha' }) }),
    };
    for (const [ult, idKey] of [['fb', 'fid'], ['gmail', 'gid'], ['apple', 'aid']]) {
      const p = await connect();
      const a = await p.login({ ult, [idKey]: `${ult}-123`, un: 'Asha', ue: 'asha@example.org', ...proofOf[ult]() });
      assert.equal(a.status, 'success');
      assert.equal(a.data.ult, ult);
      assert.equal(a.data.userName, 'Asha');
      const q = await connect();
      const b = await q.login({ ult, [idKey]: `${ult}-123`, un: 'Asha', ue: 'asha@example.org' });
      assert.equal(b.data._id, a.data._id);
      assert.equal(b.data.new, false);
      if (ult === 'fb') assert.equal(b.data.fid, 'fb-123');
    }
  });

  await t.test('a sign-in without a provider id or with an unknown kind is refused', async () => {
    const p = await connect();
    for (const data of [{ ult: 'fb', fid: '' }, { ult: 'FB', fid: 'x' }]) {
      const a = await p.login(data);
      assert.equal(a.status, 'error');
    }
  });

  await t.test('a second sign-in elsewhere sends "multiLogin" to the older connection, whose token stops working', async () => {
    const older = await connect({ did: 'device-multi' });
    await older.login();
    const newer = await connect({ did: 'device-multi' });
    const since = older.events.length;
    await newer.login();
    const notice = await older.waitFor('multiLogin', () => true, { since });
    assert.equal(notice.status, 'success');
    assert.ok(notice.message.length > 0);
    const refused = await older.request('levelBonus');
    assert.equal(refused.status, 'error');
    const fine = await newer.request('levelBonus');
    assert.equal(fine.status, 'success');
  });

  await t.test('the daily bonus comes once a day, counts the days in a row and is paid by the server', async () => {
    const day = (offset) => new Date(Date.now() + offset * 86400000).toISOString().slice(0, 10);
    for (const [last, lastDay, expectedDay] of [[day(-1), 3, 4], [day(-1), 7, 1], [day(-5), 3, 1]]) {
      const p = await connect();
      const first = await p.login();
      server.storage.set(first.data._id, 'daily_bonus_date', last);
      server.storage.set(first.data._id, 'daily_bonus_day', lastDay);
      const again = await p.login();
      const { bonus } = again.data;
      assert.ok(bonus, `a bonus after ${last}`);
      assert.equal(bonus.day, expectedDay);
      assert.equal(bonus.total_chips, server.settings.DAILY_BONUS[bonus.bonus_index]);
      assert.equal(again.data.chips, 10000, 'the answer shows the balance before the wheel');
      assert.equal(server.storage.chips(first.data._id), 10000 + bonus.total_chips);
      assert.equal((await p.login()).data.bonus, undefined, 'not twice on the same day');
    }
  });

  await t.test('"hb" is answered with "hb"', async () => {
    const p = await connect();
    const pong = new Promise((resolve) => p.socket.once('hb', resolve));
    p.socket.emit('hb', {});
    assert.deepEqual(await pong, {});
  });
});

test('bad input gets an error envelope and the server keeps running', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const goodToken = p.token;

  const cases = [
    ['missing token', () => p.send('levelBonus', {}, { token: '' }), 'levelBonus'],
    ['wrong token', () => p.send('levelBonus', {}, { token: 'f'.repeat(48) }), 'levelBonus'],
    ['unknown event', () => p.send('noSuchRequest', {}), 'noSuchRequest'],
    ['payload that is not an object', () => p.send('selectTableAndJoin', 'bv=100'), 'selectTableAndJoin'],
    ['payload with a malformed field', () => p.send('selectTableAndJoin', { bv: 'lots', ms: 4 }), 'selectTableAndJoin'],
    ['stake not on the ladder', () => p.send('selectTableAndJoin', { bv: 7, ms: 4 }), 'selectTableAndJoin'],
    ['seat count other than 4 or 5', () => p.send('selectTableAndJoin', { bv: 100, ms: 6 }), 'selectTableAndJoin'],
    ['card that is not a card', () => p.send('throwCard', { card: '../k-14' }), 'throwCard'],
    ['card while not at a table', () => p.send('throwCard', { card: 'k-14' }), 'throwCard'],
    ['rejoin of a table never sat at', () => p.send('RJT', { _id: p.playerId, tbid: 'nope' }), 'RJT'],
    ['unknown private code', () => p.send('joinPrivateTable', { code: '000000x' }), 'joinPrivateTable'],
    ['payload that does not decrypt', () => p.emitRaw({ data: 'bm90IGNpcGhlciB0ZXh0IGF0IGFsbA==' }), ''],
    ['cipher text that is not Base64', () => p.emitRaw({ data: '%%%' }), ''],
    ['envelope in clear while encryption is on', () => p.emitRaw({ en: 'levelBonus', did: p.did, token: goodToken, data: {} }), ''],
    ['argument that is not an object', () => p.emitRaw(42), ''],
  ];
  for (const [name, act, en] of cases) {
    await t.test(name, async () => {
      const answer = p.waitFor(en, () => true);
      act();
      const e = await answer;
      assert.equal(e.status, 'error');
      assert.equal(typeof e.message, 'string');
      assert.ok(e.message.length > 0);
    });
  }

  await t.test('"Invalid table code" for an unknown private code', async () => {
    const e = await p.request('joinPrivateTable', { code: '999999' });
    assert.equal(e.status, 'error');
    assert.equal(e.message, 'Invalid table code');
  });

  await t.test('afterwards the same connection is still served', async () => {
    const e = await p.request('levelBonus');
    assert.equal(e.status, 'success');
    assert.deepEqual(e.data, { level: 1, xp: 0 });
    assert.equal(p.undecodable, 0, 'every answer was enciphered with the shared key');
  });
});

test('with IS_DEV_MODE true envelopes travel in clear', async (t) => {
  const server = await startTestServer({ IS_DEV_MODE: true });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  assert.equal(p.cipher, null);
  const e = await p.request('levelBonus');
  assert.equal(e.status, 'success');
  const r = await new Promise((resolve) => {
    p.socket.once('res', resolve);
    p.send('levelBonus');
  });
  assert.equal(typeof r.data, 'object', 'the argument holds the envelope itself');
});
