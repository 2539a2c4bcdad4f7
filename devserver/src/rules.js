'use strict';
// The rules of one game: the deck, the deal, who plays when, follow-suit, closing a hand or
// picking it up, who gets out and who is left with cards. No timers and no sockets here, so the
// table and the tests drive it play by play.
//
// Decisions: a player counts as out when the hand in which he played his last card is resolved,
// so the seat that takes a pickup is never out. When the last hand is closed and no seat holds
// cards any more, the seat that played its highest card would have led next and is the loser.

const kSuits = ['l', 'c', 'f', 'k'];
const kValues = [2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14];
const kFirstLeadCard = 'k-14';

function cardSuit(name) {
  return name[0];
}

function cardValue(name) {
  return Number(name.slice(2));
}

function isCardName(name) {
  return typeof name === 'string' && /^[lcfk]-(?:[2-9]|1[0-4])$/.test(name);
}

function newDeck() {
  const deck = [];
  for (const s of kSuits) for (const v of kValues) deck.push(`${s}-${v}`);
  return deck;
}

function shuffle(cards, random = Math.random) {
  const out = cards.slice();
  for (let i = out.length - 1; i > 0; i--) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

// Lowest value first; equal values in suit order l, c, f, k.
function compareLow(a, b) {
  return cardValue(a) - cardValue(b) || kSuits.indexOf(cardSuit(a)) - kSuits.indexOf(cardSuit(b));
}

function sortHand(cards) {
  return cards.slice().sort((a, b) => kSuits.indexOf(cardSuit(a)) - kSuits.indexOf(cardSuit(b)) || cardValue(a) - cardValue(b));
}

class Game {
  // seats: seat indexes taking part; dealer: the dealer's seat index; hands: optional fixed hands
  // (seat index -> card names) instead of a shuffled deal.
  constructor({ seats, dealer, hands = null, random = Math.random }) {
    if (seats.length < 2) throw new Error('a game needs at least two seats');
    this.seats = seats.slice().sort((a, b) => a - b);
    this.dealer = dealer;
    this.hands = new Map();
    if (hands) {
      for (const si of this.seats) this.hands.set(si, (hands[si] || []).slice());
    } else {
      this.deal(shuffle(newDeck(), random));
    }
    this.table = []; // {si, card} in the order played
    this.outOrder = []; // winners, in the order they got out
    this.loser = null;
    this.over = false;
    this.plays = 0;
    this.startHand(this.holderOf(kFirstLeadCard) ?? this.seatAfter(dealer));
  }

  // One card at a time, starting with the seat after the dealer.
  deal(deck) {
    for (const si of this.seats) this.hands.set(si, []);
    let si = this.seatAfter(this.dealer);
    for (const card of deck) {
      this.hands.get(si).push(card);
      si = this.seatAfter(si);
    }
  }

  dealOrder() {
    const order = [];
    let si = this.seatAfter(this.dealer);
    for (let i = 0; i < this.seats.length; i++) {
      order.push(si);
      si = this.seatAfter(si);
    }
    return order;
  }

  holderOf(card) {
    for (const [si, cards] of this.hands) if (cards.includes(card)) return si;
    return null;
  }

  // The next seat of the game in seat order (wrapping), whether or not it holds cards.
  seatAfter(si) {
    return this.seats.find((s) => s > si) ?? this.seats[0];
  }

  holdsCards(si) {
    return (this.hands.get(si) || []).length > 0;
  }

  // First seat from `si` on (itself included) that still holds cards.
  firstHolderFrom(si) {
    let s = this.seats.includes(si) ? si : this.seatAfter(si);
    for (let i = 0; i < this.seats.length; i++) {
      if (this.holdsCards(s)) return s;
      s = this.seatAfter(s);
    }
    return null;
  }

  startHand(leader) {
    const first = this.firstHolderFrom(leader);
    this.handSeats = [];
    let s = first;
    for (let i = 0; i < this.seats.length; i++) {
      if (this.holdsCards(s)) this.handSeats.push(s);
      s = this.seatAfter(s);
    }
    this.table = [];
  }

  get turn() {
    if (this.over) return null;
    return this.handSeats[this.table.length] ?? null;
  }

  get ledSuit() {
    return this.table.length ? cardSuit(this.table[0].card) : null;
  }

  legalCards(si) {
    const hand = this.hands.get(si) || [];
    const led = this.ledSuit;
    if (led && hand.some((c) => cardSuit(c) === led)) return hand.filter((c) => cardSuit(c) === led);
    return hand.slice();
  }

  lowestLegalCard(si) {
    const legal = this.legalCards(si).sort(compareLow);
    return legal[0] ?? null;
  }

  // Why `card` may not be played by `si` now, or null when it may.
  refusal(si, card) {
    if (this.over) return 'The game is over';
    if (this.turn !== si) return 'Not your turn';
    if (!(this.hands.get(si) || []).includes(card)) return 'Card not in your hand';
    if (!this.legalCards(si).includes(card)) return 'You must follow suit';
    return null;
  }

  highestOfLedSuit() {
    const led = this.ledSuit;
    let best = null;
    for (const entry of this.table) {
      if (cardSuit(entry.card) === led && (!best || cardValue(entry.card) > cardValue(best.card))) best = entry;
    }
    return best.si;
  }

  // Plays a card. Returns {error} or {resolution}, where resolution is null while the hand goes on,
  // or {kind: 'handWon' | 'pickup', si, cards, out: [si...], next: si | null, gameOver}.
  play(si, card) {
    const error = this.refusal(si, card);
    if (error) return { error };
    const hand = this.hands.get(si);
    hand.splice(hand.indexOf(card), 1);
    this.plays++;
    const offSuit = this.table.length > 0 && cardSuit(card) !== this.ledSuit;
    this.table.push({ si, card });
    if (!offSuit && this.table.length < this.handSeats.length) return { resolution: null };

    const taker = this.highestOfLedSuit();
    const cards = this.table.map((e) => e.card);
    const resolution = { kind: offSuit ? 'pickup' : 'handWon', si: taker, cards, out: [], next: null, gameOver: false };
    if (offSuit) this.hands.get(taker).push(...cards);
    for (const entry of this.table) {
      if (!this.holdsCards(entry.si) && !this.outOrder.includes(entry.si)) resolution.out.push(entry.si);
    }
    this.outOrder.push(...resolution.out);

    const holders = this.seats.filter((s) => this.holdsCards(s));
    if (holders.length <= 1) {
      this.loser = holders.length === 1 ? holders[0] : taker;
      this.outOrder = this.outOrder.filter((s) => s !== this.loser);
      resolution.out = resolution.out.filter((s) => s !== this.loser);
      this.over = true;
      this.table = [];
      this.handSeats = [];
      resolution.gameOver = true;
      return { resolution };
    }
    this.startHand(taker);
    resolution.next = this.handSeats[0];
    return { resolution };
  }
}

module.exports = { Game, newDeck, shuffle, sortHand, cardSuit, cardValue, isCardName, compareLow, kFirstLeadCard };
