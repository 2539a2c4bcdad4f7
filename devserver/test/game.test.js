'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startTestServer, signedIn, autoPlay } = require('./helpers');
const { Game, newDeck } = require('../src/rules');

const kJoin = { bv: 100, _ip: 1, gameType: 'normal' };

// Follows one game from the events a seated player receives and checks each against the rules.
async function followGame(player, { timeout = 20000 } = {}) {
  const since = player.events.length;
  const cbv = await player.waitFor('CBV', () => true, { timeout, since });
  const sdc = await player.waitFor('SDC', () => true, { timeout, since });
  const result = await player.waitFor('userWinner', () => true, { timeout, since });
  const events = player.events.slice(player.events.indexOf(sdc), player.events.indexOf(result) + 1);
  const hands = {};
  for (const s of sdc.data.s) hands[s.si] = s.cards;
  const shadow = new Game({ seats: sdc.data.s.map((s) => s.si), dealer: cbv.data.cd, hands });
  let pending = null;
  for (const e of events) {
    assert.equal(e.status, 'success', `${e.en}: ${e.message}`);
    if (e.en === 'UTS') {
      assert.equal(pending, null, 'no turn before the hand is resolved');
      assert.equal(e.data.nt, shadow.turn);
    } else if (e.en === 'throwCard') {
      const { error, resolution } = shadow.play(e.data.si, e.data.card);
      assert.equal(error, undefined, `seat ${e.data.si} played ${e.data.card}`);
      pending = resolution;
    } else if (e.en === 'handWon' || e.en === 'setCards') {
      assert.ok(pending, `${e.en} closes a hand`);
      assert.equal(e.en, pending.kind === 'handWon' ? 'handWon' : 'setCards');
      assert.equal(e.data.si, pending.si);
      if (e.en === 'setCards') assert.deepEqual([...e.data.cards].sort(), [...shadow.hands.get(pending.si)].sort());
      pending = null;
    }
  }
  assert.ok(shadow.over, 'the game ended by the rules');
  assert.deepEqual(result.data.winners, shadow.outOrder);
  return { cbv, sdc, result, shadow };
}

// Chips of every seat as the table announced them (GT, then JT, then balance updates before CBV).
function seatChips(player, upTo) {
  const chips = new Map();
  for (const e of player.events.slice(0, upTo)) {
    if (e.en === 'GT') for (const p of e.data.pi) chips.set(p.si, p.chips);
    if (e.en === 'JT') chips.set(e.data.si, e.data.chips);
    if (e.en === 'leaveTable') chips.delete(e.data.si);
  }
  return chips;
}

const sum = (xs) => xs.reduce((a, b) => a + b, 0);

for (const ms of [4, 5]) {
  test(`a guest plays whole games with robots at ${ms} seats and no chip is created or lost`, async (t) => {
    const server = await startTestServer();
    t.after(() => server.close());
    const p = await signedIn(server);
    t.after(() => p.close());
    autoPlay(p);

    const gt = await p.request('selectTableAndJoin', { ...kJoin, ms }, 'GT');
    assert.equal(gt.data.ms, ms);
    assert.equal(gt.data.tblBootedAmount, 100);
    assert.equal(gt.data._ip, 0);
    assert.equal(gt.data.privateTableCode, '');
    const me = gt.data.pi.find((x) => x._id === p.playerId);
    assert.equal(me.chips, 10000);

    const { cbv, sdc, result, shadow } = await followGame(p);
    const robots = p.events.filter((e) => e.en === 'JT');
    assert.equal(robots.length, ms - 1);
    assert.ok(robots.every((e) => e.data.isRobot === 1));

    // Boot from every seat, dealer and deal order, 52 distinct cards with real names.
    assert.deepEqual(cbv.data.s, [...Array(ms).keys()]);
    assert.equal(cbv.data.bv, 100);
    const counts = sdc.data.s.map((s) => s.cards.length);
    assert.deepEqual(counts, ms === 4 ? [13, 13, 13, 13] : [11, 11, 10, 10, 10]);
    assert.equal(sdc.data.s[0].si, (cbv.data.cd + 1) % ms);
    assert.deepEqual(new Set(sdc.data.s.flatMap((s) => s.cards)), new Set(newDeck()));
    assert.deepEqual(result.data.pi.filter((e) => !('w' in e)).map((e) => e.si), [shadow.loser], 'one loser, the one the rules name');

    // The pot is split among the winners and every chip is accounted for.
    const before = seatChips(p, p.events.indexOf(cbv));
    const pot = 100 * ms;
    const winners = result.data.winners;
    const share = Math.floor(pot / winners.length);
    for (const entry of result.data.pi) {
      const expected = winners.includes(entry.si) ? share + (entry.si === winners[0] ? pot - share * winners.length : 0) : 0;
      assert.equal(entry.won, expected, `seat ${entry.si}`);
      assert.equal('w' in entry, winners.includes(entry.si));
      assert.equal(entry.chips, before.get(entry.si) - 100 + entry.won);
    }
    assert.equal(result.data.pi.length, ms);
    assert.equal(sum(result.data.pi.map((e) => e.chips)), sum([...before.values()]));
    const mine = result.data.pi.find((e) => e._id === p.playerId);
    assert.equal(server.storage.chips(p.playerId), mine.chips);
    const ucs = p.events.filter((e) => e.en === 'UC').map((e) => e.data.chips);
    assert.equal(ucs[0], 9900, 'the boot is announced as a balance change');
    if (mine.won) assert.equal(ucs.at(-1), mine.chips);
    // Between games the accounts and the bank hold what was ever granted (robots play the bank's chips).
    const totals = server.storage.totals();
    assert.equal(totals.accounts + totals.bank, totals.granted);

    // The next game starts at the same table with the dealer one seat on.
    const next = await followGame(p);
    assert.equal(next.cbv.data.cd, (cbv.data.cd + 1) % ms);
    assert.equal(server.lobby.tables.size, 1);
  });
}

test('two players asking for the same stake and size sit at the same table', async (t) => {
  const server = await startTestServer({ robotWaitSeconds: 0.3 });
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((p) => p.close()));
  autoPlay(a);
  autoPlay(b);
  const ga = await a.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const joined = a.waitFor('JT', (e) => e.data._id === b.playerId);
  const gb = await b.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  assert.equal(gb.data._id, ga.data._id);
  const jt = await joined;
  assert.equal(jt.data.isRobot, 0);
  assert.equal(gb.data.pi.length, 2);
  const [ra, rb] = await Promise.all([followGame(a), followGame(b)]);
  assert.deepEqual(ra.result.data, rb.result.data);
});

test('private tables: a 6-digit code, no robots, joined by code', async (t) => {
  const server = await startTestServer({ robotWaitSeconds: 0.05 });
  t.after(() => server.close());
  const players = [];
  for (let i = 0; i < 5; i++) players.push(await signedIn(server));
  t.after(() => players.forEach((p) => p.close()));
  players.forEach((p) => autoPlay(p));
  const [host, ...guests] = players;

  const gt = await host.request('createPrivateTable', { ...kJoin, ms: 4 }, 'GT');
  assert.match(gt.data.privateTableCode, /^\d{6}$/);
  assert.equal(gt.data._ip, 1);
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(host.events.filter((e) => e.en === 'JT').length, 0, 'no robots at a private table');

  for (const g of guests.slice(0, 3)) {
    const joined = await g.request('joinPrivateTable', { code: gt.data.privateTableCode }, 'GT');
    assert.equal(joined.data._id, gt.data._id);
  }
  const full = await guests[3].request('joinPrivateTable', { code: gt.data.privateTableCode });
  assert.equal(full.status, 'error');
  const { result } = await followGame(host);
  assert.equal(result.data.pi.length, 4);
});

test('a player who cannot cover the stake gets an error envelope', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  server.storage.applyDeltas([{ id: p.playerId, delta: -9950 }]);
  for (const en of ['selectTableAndJoin', 'createPrivateTable']) {
    const e = await p.request(en, { ...kJoin, ms: 4 });
    assert.equal(e.status, 'error', en);
  }
  assert.equal(server.lobby.tables.size, 0);
});

// Seat 0 is the human: he holds l-5 and c-7; seat 3 holds k-14 and leads its lowest card, l-3.
function knownHands() {
  const hands = { 0: ['l-5', 'c-7'], 1: ['l-9', 'f-2'], 2: ['l-12', 'f-3'], 3: ['k-14', 'l-3'] };
  const rest = newDeck().filter((c) => !Object.values(hands).flat().includes(c));
  rest.forEach((c, i) => hands[i % 4].push(c));
  return hands;
}

test('an illegal card gets an error envelope and changes nothing', async (t) => {
  const server = await startTestServer({ robotPlaySeconds: 0.1, turnTimeSeconds: 5 });
  server.fixedHands = knownHands;
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  await p.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const lead = await p.waitFor('throwCard', (e) => e.data.si === 3);
  assert.equal(lead.data.card, 'l-3');
  await p.waitFor('UTS', (e) => e.data.nt === 0, { since: p.events.indexOf(lead) });
  const table = server.lobby.tableOf(p.playerId);
  const handBefore = table.game.hands.get(0).slice();

  for (const [card, message] of [
    ['c-7', 'You must follow suit'],
    ['l-9', 'Card not in your hand'],
    ['k-14', 'Card not in your hand'],
  ]) {
    const e = await p.request('throwCard', { card });
    assert.equal(e.status, 'error');
    assert.equal(e.message, message);
  }
  assert.deepEqual(table.game.hands.get(0), handBefore);
  assert.equal(table.game.table.length, 1);

  const played = await p.request('throwCard', { card: 'l-5' });
  assert.deepEqual(played.data, { si: 0, card: 'l-5' });
  const early = await p.request('throwCard', { card: 'c-7' });
  assert.equal(early.message, 'Not your turn');
  assert.equal(p.events.filter((e) => e.en === 'throwCard' && e.status === 'success' && e.data.si === 0).length, 1);
});

test('a turn that runs out is played for the player with his lowest legal card', async (t) => {
  const server = await startTestServer({ turnTimeSeconds: 0.15 });
  server.fixedHands = knownHands;
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  await p.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const uts = await p.waitFor('UTS', (e) => e.data.nt === 0);
  assert.equal(uts.data.turnTime, 0.15);
  const hearts = server.lobby.tableOf(p.playerId).game.hands.get(0).filter((c) => c[0] === 'l');
  const lowest = hearts.sort((x, y) => Number(x.slice(2)) - Number(y.slice(2)))[0];
  const started = Date.now();
  const played = await p.waitFor('throwCard', (e) => e.data.si === 0);
  assert.ok(Date.now() - started >= 100, 'not before the turn ran out');
  assert.equal(played.data.card, lowest, 'the lowest card of the led suit');
});

test('the full table state can be rebuilt in every table state', async (t) => {
  const server = await startTestServer({ roundTimerSeconds: 0.3, bootToDealSeconds: 0.2, dealToFirstTurnSeconds: 0.2, robotPlaySeconds: 0.01 });
  t.after(() => server.close());
  const p = await signedIn(server);
  t.after(() => p.close());
  autoPlay(p);
  const gt = await p.request('selectTableAndJoin', { ...kJoin, ms: 5 }, 'GT');
  const table = server.lobby.tables.get(gt.data._id);
  const seen = {};
  for (const [en, tst] of [['RTS', 'RoundTimerStarted'], ['CBV', 'CollectBootValue'], ['SDC', 'StartDealingCard'], ['UTS', 'RoundStarted'], ['userWinner', 'winnerDeclare']]) {
    await p.waitFor(en, () => true, { timeout: 20000, since: 0 });
    seen[tst] = table.snapshot();
    assert.equal(seen[tst].tst, tst);
  }
  assert.ok(seen.RoundTimerStarted.Timer > 0);
  assert.equal(seen.CollectBootValue.pv, 500);
  assert.ok(seen.StartDealingCard.pi.every((x) => x.s === 'playing' && x.cards.length >= 10));
  assert.ok(seen.RoundStarted.tos >= 0);
  assert.equal(seen.RoundStarted.ath.length, 5);
  assert.ok(seen.winnerDeclare.pi.every((x) => x.cards.length === 0));
  for (const snap of Object.values(seen)) {
    for (const key of ['_id', 'tblBootedAmount', 'minPoint', 'maxPoint', 'ms', 'privateTableCode', '_ip', 'pi', 'tst', 'tos', 'userTurnTimer', 'cd', 'pv', 'ath', 'Timer', 'video', 'ap']) {
      assert.ok(key in snap, `${snap.tst} lacks ${key}`);
    }
  }
});

test('a rejoin after a dropped connection receives the full table state and plays on', async (t) => {
  const server = await startTestServer({ robotPlaySeconds: 0.02 });
  t.after(() => server.close());
  const first = await signedIn(server, { did: 'device-rejoin' });
  autoPlay(first);
  const gt = await first.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  await first.waitFor('UTS');
  await first.waitFor('throwCard');
  const table = server.lobby.tables.get(gt.data._id);
  const playsBefore = table.game.plays;
  first.close();
  await new Promise((r) => setTimeout(r, 100));

  const again = await signedIn(server, { did: 'device-rejoin' });
  t.after(() => again.close());
  const login = again.events.find((e) => e.en === 'GAME_LOGIN');
  assert.equal(login.data.tbid, gt.data._id);
  autoPlay(again);
  const rejoined = again.waitFor('GT');
  const rjt = await again.request('RJT', { _id: again.playerId, tbid: login.data.tbid });
  assert.equal(rjt.status, 'success');
  const state = await rejoined;
  assert.ok(again.events.indexOf(rjt) < again.events.indexOf(state), '"RJT" comes before "GT"');
  assert.equal(state.data._id, gt.data._id);
  assert.equal(state.data.tst, 'RoundStarted');
  const inHands = state.data.pi.flatMap((x) => x.cards);
  const onTable = state.data.ath.filter((c) => !c.includes('U'));
  assert.equal(new Set([...inHands, ...onTable]).size, inHands.length + onTable.length, 'no card twice');
  assert.ok(table.game.plays > playsBefore, 'the game went on while he was away');
  assert.deepEqual(state.data.pi.find((x) => x._id === again.playerId).cards.sort(), [...table.game.hands.get(0)].sort());
  const result = await again.waitFor('userWinner', () => true, { timeout: 20000 });
  assert.equal(result.data.pi.length, 4);
});

test('a rejoin between the last card of a hand and its "handWon"/"setCards" sees those cards on the table', async (t) => {
  const server = await startTestServer({ robotPlaySeconds: 0.01, robotWaitSeconds: 0.05, handResolveSeconds: 3 });
  t.after(() => server.close());
  const phone = await signedIn(server, { did: 'device-window' });
  t.after(() => phone.close());
  autoPlay(phone);
  const gt = await phone.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const table = server.lobby.tables.get(gt.data._id);
  // The window: the hand's last card is out, no turn runs, the announcement waits.
  const inWindow = () => table.state === 'RoundStarted' && table.game && table.game.plays > 0 && table.turnSi === null && table.timers.has('phase');
  for (let i = 0; i < 2000 && !inWindow(); i++) await new Promise((r) => setTimeout(r, 5));
  assert.ok(inWindow(), 'a hand was completed');
  const ends = ['SDC', 'handWon', 'setCards'];
  const lastEnd = phone.events.map((e) => ends.includes(e.en)).lastIndexOf(true);
  const played = phone.events.slice(lastEnd + 1).filter((e) => e.en === 'throwCard').map((e) => e.data.card);

  const tablet = await signedIn(server, { did: 'device-window' });
  t.after(() => tablet.close());
  const login = tablet.events.find((e) => e.en === 'GAME_LOGIN');
  const state = tablet.waitFor('GT');
  await tablet.request('RJT', { _id: tablet.playerId, tbid: login.data.tbid });
  const snapshot = (await state).data;
  assert.ok(inWindow(), 'still inside the window');
  assert.equal(snapshot.tos, -1);
  assert.deepEqual(snapshot.ath.filter((c) => !c.includes('U')).sort(), [...played].sort());
  const inHands = snapshot.pi.flatMap((x) => x.cards);
  assert.ok(played.every((c) => !inHands.includes(c)), 'a pickup is not in the hand before "setCards"');
  const announced = () => tablet.events.some((e) => e.en === 'handWon' || e.en === 'setCards');
  for (let i = 0; i < 1000 && !announced(); i++) await new Promise((r) => setTimeout(r, 5));
  assert.ok(announced(), 'the hand is announced after the rejoin');
  assert.ok(!inWindow());
});

test('leaving: a robot takes the seat during a game, between games the seat is freed', async (t) => {
  const server = await startTestServer({ robotPlaySeconds: 0.01, robotWaitSeconds: 0.3 });
  t.after(() => server.close());
  const a = await signedIn(server);
  const b = await signedIn(server);
  t.after(() => [a, b].forEach((p) => p.close()));
  autoPlay(a);
  autoPlay(b);
  await a.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const gb = await b.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  const bSi = gb.data.pi.find((x) => x._id === b.playerId).si;
  await b.waitFor('UTS');
  const seen = a.waitFor('leaveTable');
  const left = await b.request('leaveTable');
  assert.equal(left.data.uid, b.playerId);
  assert.equal(left.data.isComputer, 1);
  assert.equal(left.data.chips, server.storage.chips(b.playerId));
  assert.deepEqual((await seen).data, left.data);
  assert.equal(server.lobby.tableOf(b.playerId), null);

  await a.waitFor('userWinner', () => true, { timeout: 20000 });
  const freed = await a.waitFor('leaveTable', (e) => e.data.si === bSi);
  assert.equal(freed.data.isComputer, 0);
  const refill = await a.waitFor('JT', (e) => e.data.si === bSi);
  assert.equal(refill.data.isRobot, 1);

  // Leaving while no game runs frees the seat at once; the last human leaving closes the table.
  const c = await signedIn(server);
  t.after(() => c.close());
  await c.request('selectTableAndJoin', { ...kJoin, ms: 5 }, 'GT');
  const gone = await c.request('leaveTable');
  assert.equal(gone.data.isComputer, 0);
  assert.equal([...server.lobby.tables.values()].filter((x) => x.ms === 5).length, 0);
  const none = await c.request('leaveRoom');
  assert.equal(none.status, 'success');
});

test('signing in elsewhere during a game moves the seat to the new connection through "RJT"', async (t) => {
  const server = await startTestServer({ robotPlaySeconds: 0.02 });
  t.after(() => server.close());
  const phone = await signedIn(server, { did: 'device-moves' });
  t.after(() => phone.close());
  const gt = await phone.request('selectTableAndJoin', { ...kJoin, ms: 4 }, 'GT');
  await phone.waitFor('UTS');

  const tablet = await signedIn(server, { did: 'device-moves' });
  t.after(() => tablet.close());
  await phone.waitFor('multiLogin', () => true, { since: 0 });
  const login = tablet.events.find((e) => e.en === 'GAME_LOGIN');
  assert.equal(login.data.tbid, gt.data._id);
  const table = server.lobby.tables.get(gt.data._id);
  const seat = table.seatOf(tablet.playerId);
  assert.equal(seat.connected, false, 'played for until the rejoin');

  const heardBefore = phone.events.length;
  autoPlay(tablet);
  const state = tablet.waitFor('GT');
  await tablet.request('RJT', { _id: tablet.playerId, tbid: login.data.tbid });
  assert.equal((await state).data._id, gt.data._id);
  assert.equal(seat.connected, true);
  await tablet.waitFor('userWinner', () => true, { timeout: 20000 });
  assert.ok(phone.events.slice(heardBefore).every((e) => e.en !== 'UTS'), 'the old connection hears nothing more');
});
