'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const { startTestServer, signedIn, Player } = require('./helpers');

async function post(server, urlPath, body) {
  const res = await fetch(`http://127.0.0.1:${server.port}${urlPath}`, { method: 'POST', body: JSON.stringify(body) });
  return { status: res.status, body: await res.json() };
}

async function get(server, urlPath) {
  const res = await fetch(`http://127.0.0.1:${server.port}${urlPath}`);
  return { status: res.status, type: res.headers.get('content-type'), bytes: Buffer.from(await res.arrayBuffer()) };
}

// The audit: what the accounts and the bank hold is what was ever granted (no table is playing).
function assertBalanced(server) {
  const { accounts, bank, granted } = server.storage.totals();
  assert.equal(accounts + bank, granted, 'chips only enter by recorded grants');
}

test('a new player\'s first sign-in brings the daily wheel, paid by the server on its own segment', async (t) => {
  const server = await startTestServer({ firstLoginDailyBonus: true });
  t.after(() => server.close());
  const p = await new Player(server).connect();
  t.after(() => p.close());
  const answer = await p.login();
  const { bonus } = answer.data;
  assert.ok(bonus, 'the first sign-in carries the bonus');
  assert.equal(bonus.day, 1);
  assert.equal(bonus.total_chips, server.settings.DAILY_BONUS[bonus.bonus_index]);
  assert.equal(answer.data.chips, 10000, 'the answer shows the balance before the wheel');
  assert.equal(server.storage.chips(p.playerId), 10000 + bonus.total_chips);
  const packs = await p.waitFor('buyChips', () => true, { since: 0 });
  assert.deepEqual(packs.data.chips, server.settings.chipPacks);
  assertBalanced(server);
});

test('a level reached pays its bonus once', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  assert.equal((await p.request('levelBonus')).data.chips, undefined);
  server.storage.db.prepare('UPDATE players SET games_played = 25 WHERE id = ?').run(p.playerId);
  const up = await p.request('levelBonus');
  assert.deepEqual(up.data, { level: 3, xp: 50, chips: 3000 });
  assert.equal(server.storage.chips(p.playerId), 13000);
  assert.equal((await p.request('levelBonus')).data.chips, undefined, 'not twice');
  assertBalanced(server);
});

test('a test purchase credits its pack once; replayed, altered and foreign receipts credit nothing', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  const other = await signedIn(server);
  t.after(() => [p, other].forEach((x) => x.close()));

  const bought = await post(server, '/pay/test/purchase', { product: 'pack-2', account: p.playerId });
  assert.equal(bought.status, 200);
  assert.equal(bought.body.test, true);
  const { receipt } = bought.body;
  const credited = await p.request('verifyPurchase', { receipt });
  assert.equal(credited.status, 'success');
  assert.equal(credited.data.amount, 10000);
  assert.equal(server.storage.chips(p.playerId), 20000);

  const [body, sig] = receipt.split('.');
  const fields = JSON.parse(Buffer.from(body, 'base64url'));
  const altered = Buffer.from(JSON.stringify({ ...fields, rid: 'x', chips: 1000000, product: 'pack-5' })).toString('base64url');
  const { privateKey } = crypto.generateKeyPairSync('ed25519');
  const foreignBody = Buffer.from(JSON.stringify({ ...fields, rid: 'y' }));
  const foreign = `${foreignBody.toString('base64url')}.${crypto.sign(null, foreignBody, privateKey).toString('base64url')}`;
  const other2 = (await post(server, '/pay/test/purchase', { product: 'pack-1', account: other.playerId })).body.receipt;
  for (const [label, bad] of [['replayed', receipt], ['altered', `${altered}.${sig}`], ['foreign key', foreign], ['another account', other2], ['garbage', 'a.b.c']]) {
    const e = await p.request('verifyPurchase', { receipt: bad });
    assert.equal(e.status, 'error', label);
  }
  assert.equal(server.storage.chips(p.playerId), 20000);
  assert.equal((await post(server, '/pay/test/purchase', { product: 'nope', account: p.playerId })).status, 400);
  assertBalanced(server);
});

test('a prize-shop order is stored once the address is one a courier can use and the chips cover it', async (t) => {
  const server = await startTestServer({ startingChips: 600000 });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const list = await p.request('shopList');
  const tee = list.data.shopDetails[0];
  assert.equal(tee._id, 'tee');
  assert.match(tee.image[0], /^http:\/\/127\.0\.0\.1:\d+\/shop\/tee-1\.png$/);
  const picture = await get(server, new URL(tee.image[0]).pathname);
  assert.equal(picture.type, 'image/png');
  assert.ok(list.data.withdrawOptions.length > 0);

  const order = {
    full_name: 'Asha Rani', country: 'India', address: '12 MG Road', city: 'Ludhiana', state: 'Punjab',
    postal_code: '141001', telephone: '+919812345678', shop_id: 'tee', price: 500000, price_type: 'chips',
    product_size: 'M', product_color: '#1E3A8A',
  };
  const faults = [
    [{ telephone: '98-12' }, /telephone/],
    [{ postal_code: '1410' }, /postal code/],
    [{ city: '   ' }, /city/],
    [{ address: 'x'.repeat(10240) }, /too long/],
    [{ price: 1 }, /price/],
    [{ product_color: '#00FF00' }, /colour/],
    [{ price_type: 'rdp', price: 20 }, /RDP/],
  ];
  for (const [change, message] of faults) {
    const e = await p.request('buyShopItem', { ...order, ...change });
    assert.equal(e.status, 'error', JSON.stringify(change).slice(0, 60));
    assert.match(e.message, message);
  }
  assert.equal(server.economy.ordersOf(p.playerId).length, 0);
  assert.equal((await p.request('buyShopItem', order)).status, 'success');
  const [stored] = server.economy.ordersOf(p.playerId);
  assert.equal(stored.shop_id, 'tee');
  assert.equal(JSON.parse(stored.address).postal_code, '141001');
  assert.equal(server.storage.chips(p.playerId), 100000);
  assert.match((await p.request('buyShopItem', order)).message, /enough chips/, 'an order it cannot cover');
  assertBalanced(server);
});

test('a withdrawal takes its chips into the bank', async (t) => {
  const server = await startTestServer({ startingChips: 1500000 });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const w = await p.request('withdrawChips', { id: 1 });
  assert.deepEqual(w.data, { id: 1, amount: 10, chips: 500000 });
  assert.equal((await p.request('withdrawChips', { id: 1 })).status, 'error');
  assert.equal((await p.request('withdrawChips', { id: 99 })).status, 'error');
  assertBalanced(server);
});

test('a rewarded video pays only when played to its end, once, and one a minute', async (t) => {
  const server = await startTestServer({ rewardedVideoSeconds: 0.4 });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  const res = await fetch(`http://127.0.0.1:${server.port}/ads/rewarded`);
  const ad = await res.json();
  const video = await get(server, ad.video);
  assert.equal(video.type, 'video/webm');
  assert.equal(video.bytes.subarray(0, 4).toString('hex'), '1a45dfa3', 'a WebM file');
  assert.equal((await post(server, `/ads/rewarded/${ad.id}/complete`, {})).status, 409, 'too early');
  assert.equal((await p.request('collectBonus', { bonus: 500, view: ad.id })).status, 'error', 'not watched');
  await new Promise((r) => setTimeout(r, 450));
  const done = await post(server, `/ads/rewarded/${ad.id}/complete`, {});
  assert.deepEqual(done.body, { reward: 500, type: 'chips' });
  const claim = await p.request('collectBonus', { bonus: 99999, view: ad.id });
  assert.equal(claim.data.bonus, 500);
  assert.equal(server.storage.chips(p.playerId), 10500);
  assert.equal((await p.request('collectBonus', { bonus: 500, view: ad.id })).status, 'error', 'once');
  const inter = await (await fetch(`http://127.0.0.1:${server.port}/ads/interstitial`)).json();
  assert.equal((await get(server, inter.image)).type, 'image/png');
  assertBalanced(server);
});
