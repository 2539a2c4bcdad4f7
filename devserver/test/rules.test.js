'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { Game, newDeck, sortHand } = require('../src/rules');

// Plays a list of [seat, card] and returns the last play's result.
function playAll(game, plays) {
  let result;
  for (const [si, card] of plays) {
    result = game.play(si, card);
    assert.equal(result.error, undefined, `seat ${si} playing ${card}: ${result.error}`);
  }
  return result;
}

function fixed(hands, dealer = 3) {
  return new Game({ seats: Object.keys(hands).map(Number), dealer, hands });
}

test('the deal gives out all 52 cards one at a time from the seat after the dealer', () => {
  for (const [seats, dealer, counts] of [
    [[0, 1, 2, 3], 2, { 0: 13, 1: 13, 2: 13, 3: 13 }],
    [[0, 1, 2, 3, 4], 1, { 2: 11, 3: 11, 4: 10, 0: 10, 1: 10 }],
    [[0, 1, 2, 3, 4], 4, { 0: 11, 1: 11, 2: 10, 3: 10, 4: 10 }],
  ]) {
    const game = new Game({ seats, dealer });
    const all = [...game.hands.values()].flat();
    assert.equal(all.length, 52);
    assert.deepEqual(new Set(all), new Set(newDeck()));
    for (const [si, n] of Object.entries(counts)) assert.equal(game.hands.get(Number(si)).length, n, `seat ${si}`);
    assert.equal(game.dealOrder()[0], (dealer + 1) % seats.length);
    assert.equal(game.turn, game.holderOf('k-14'), 'the holder of the ace of spades leads');
  }
});

test('follow-suit: a player holding the led suit must play it', () => {
  const game = fixed({ 0: ['k-14', 'l-2'], 1: ['k-3', 'c-9'], 2: ['c-4', 'f-5'], 3: ['l-9', 'l-10'] });
  assert.equal(game.turn, 0);
  const cases = [
    [1, 'k-3', 'Not your turn'],
    [0, 'c-9', 'Card not in your hand'],
  ];
  for (const [si, card, why] of cases) assert.equal(game.play(si, card).error, why);
  playAll(game, [[0, 'k-14']]);
  assert.deepEqual(game.legalCards(1), ['k-3']);
  assert.equal(game.play(1, 'c-9').error, 'You must follow suit');
  assert.deepEqual(game.hands.get(1), ['k-3', 'c-9'], 'a refused card stays in the hand');
  playAll(game, [[1, 'k-3']]);
  assert.deepEqual(game.legalCards(2).sort(), ['c-4', 'f-5'], 'without the led suit any card goes');
  assert.equal(game.lowestLegalCard(2), 'c-4');
});

test('a hand that everyone follows is closed and the highest card of the led suit leads next', () => {
  const game = fixed({ 0: ['k-14', 'l-2'], 1: ['k-3', 'c-9'], 2: ['k-12', 'f-5'], 3: ['k-2', 'l-10'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'k-3'], [2, 'k-12'], [3, 'k-2']]);
  assert.deepEqual(resolution, { kind: 'handWon', si: 0, cards: ['k-14', 'k-3', 'k-12', 'k-2'], out: [], next: 0, gameOver: false });
  assert.equal(game.table.length, 0);
  assert.equal([...game.hands.values()].flat().length, 4, 'the closed hand left the game');
});

test('a player who cannot follow stops the hand: the highest of the led suit picks everything up', () => {
  const game = fixed({ 0: ['k-14', 'l-2', 'l-3'], 1: ['c-9', 'c-3', 'k-5'], 2: ['k-12', 'f-5', 'c-2'], 3: ['k-2', 'l-10', 'l-4'] });
  playAll(game, [[0, 'l-2']]); // the leader need not lead the ace
  const { resolution } = playAll(game, [[1, 'c-9']]);
  assert.equal(resolution.kind, 'pickup');
  assert.equal(resolution.si, 0);
  assert.deepEqual(sortHand(game.hands.get(0)), sortHand(['k-14', 'l-3', 'l-2', 'c-9']));
  assert.deepEqual(game.hands.get(1), ['c-3', 'k-5']);
  assert.equal(resolution.next, 0, 'the seat that picked up leads');
  assert.equal(game.turn, 0);
  assert.deepEqual(game.handSeats, [0, 1, 2, 3]);
});

test('the highest card so far picks up, also when a later card of the led suit was lower', () => {
  const game = fixed({ 0: ['k-14', 'f-9'], 1: ['f-13', 'c-3'], 2: ['f-2', 'c-2'], 3: ['l-4', 'l-5'] });
  const { resolution } = playAll(game, [[0, 'f-9'], [1, 'f-13'], [2, 'f-2'], [3, 'l-4']]);
  assert.equal(resolution.kind, 'pickup');
  assert.equal(resolution.si, 1);
  assert.deepEqual(sortHand(game.hands.get(1)), sortHand(['c-3', 'f-9', 'f-13', 'f-2', 'l-4']));
});

test('getting out: empty hands after a closed hand are winners in the order they played', () => {
  const game = fixed({ 0: ['k-14', 'c-2'], 1: ['k-3'], 2: ['k-12'], 3: ['k-2', 'l-10'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'k-3'], [2, 'k-12'], [3, 'k-2']]);
  assert.deepEqual(resolution.out, [1, 2]);
  assert.deepEqual(game.outOrder, [1, 2]);
  assert.equal(resolution.next, 0);
  assert.deepEqual(game.handSeats, [0, 3], 'seats that are out no longer play');
});

test('the seat that should lead with no cards left passes the lead to the next seat holding cards', () => {
  const game = fixed({ 0: ['k-2', 'c-2'], 1: ['k-14'], 2: ['k-3', 'f-3'], 3: ['k-4', 'l-4'] });
  const { resolution } = playAll(game, [[1, 'k-14'], [2, 'k-3'], [3, 'k-4'], [0, 'k-2']]);
  assert.equal(resolution.si, 1);
  assert.deepEqual(resolution.out, [1]);
  assert.equal(resolution.next, 2);
});

test('a seat that played its last card but picks up the hand is not out', () => {
  const game = fixed({ 0: ['k-14'], 1: ['k-3', 'c-9'], 2: ['c-4', 'f-5'], 3: ['l-9', 'l-10'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'k-3'], [2, 'c-4']]);
  assert.equal(resolution.kind, 'pickup');
  assert.equal(resolution.si, 0);
  assert.deepEqual(resolution.out, []);
  assert.deepEqual(sortHand(game.hands.get(0)), sortHand(['k-14', 'k-3', 'c-4']));
});

test('the last player holding cards loses', () => {
  const game = fixed({ 0: ['k-14'], 1: ['k-3'], 2: ['k-5'], 3: ['l-9', 'k-2'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'k-3'], [2, 'k-5'], [3, 'k-2']]);
  assert.equal(resolution.gameOver, true);
  assert.deepEqual(game.outOrder, [0, 1, 2]);
  assert.equal(game.loser, 3);
  assert.equal(game.turn, null);
  assert.equal(game.play(3, 'l-9').error, 'The game is over');
});

test('when the last hand empties every hand, the seat that would lead next loses', () => {
  const game = fixed({ 0: ['k-14'], 1: ['k-3'], 2: ['k-5'], 3: ['k-2'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'k-3'], [2, 'k-5'], [3, 'k-2']]);
  assert.equal(resolution.gameOver, true);
  assert.equal(game.loser, 0);
  assert.deepEqual(game.outOrder, [1, 2, 3]);
  assert.deepEqual(resolution.out, [1, 2, 3]);
});

test('an off-suit last card gets its player out while the pickup decides the loser', () => {
  const game = fixed({ 0: ['k-14', 'k-2'], 1: ['c-3'] });
  const { resolution } = playAll(game, [[0, 'k-14'], [1, 'c-3']]);
  assert.equal(resolution.kind, 'pickup');
  assert.deepEqual(game.outOrder, [1]);
  assert.equal(game.loser, 0);
});

test('games played with the lowest legal card always end with one loser and the rest winners', () => {
  for (let g = 0; g < 300; g++) {
    const seats = g % 2 ? [0, 1, 2, 3] : [0, 1, 2, 3, 4];
    const game = new Game({ seats, dealer: g % seats.length });
    let plays = 0;
    while (!game.over && plays++ < 5000) assert.equal(game.play(game.turn, game.lowestLegalCard(game.turn)).error, undefined);
    assert.ok(game.over);
    assert.deepEqual([...game.outOrder, game.loser].sort(), seats);
  }
});
