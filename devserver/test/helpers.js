'use strict';
// Test players: socket.io-client connections that speak the client's envelopes, enciphered or not.
const { io } = require('socket.io-client');
const { GameServer } = require('../src/server');
const { loadSettings } = require('../src/settings');
const { Cipher } = require('../src/cipher');
const { compareLow } = require('../src/rules');

const kKey = 'TestKeyOf16Chars';
const kIv = 'TestIvOf16Chars!';

// Short timers so that whole games take a second or so; a new account starts at exactly its
// starting chips (the economy tests turn the first day's bonus back on).
const kFastTimers = {
  firstLoginDailyBonus: false,
  roundTimerSeconds: 0.05,
  bootToDealSeconds: 0.02,
  dealToFirstTurnSeconds: 0.02,
  handResolveSeconds: 0.005,
  robotWaitSeconds: 0.05,
  robotPlaySeconds: 0.002,
  turnTimeSeconds: 5,
  NRT: 0.2,
};

async function startTestServer(overrides = {}) {
  const settings = loadSettings({ port: 0, tlsPort: 0, dbPath: ':memory:', log: false, encKey: kKey, encIv: kIv, ...kFastTimers, ...overrides }, {});
  const server = new GameServer(settings);
  await server.listen();
  return server;
}

class Player {
  constructor(server, { did = `device-${Math.random().toString(16).slice(2)}`, encrypt = server.cipher !== null } = {}) {
    this.server = server;
    this.did = did;
    this.cipher = encrypt ? new Cipher(kKey, kIv) : null;
    this.token = '';
    this.events = []; // every envelope received, in order
    this.waiters = [];
    this.undecodable = 0;
  }

  connect() {
    this.socket = io(`http://127.0.0.1:${this.server.port}`, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.socket.on('res', (arg) => this.received(arg));
    return new Promise((resolve, reject) => {
      this.socket.once('connect', () => resolve(this));
      this.socket.once('connect_error', reject);
    });
  }

  received(arg) {
    let envelope;
    try {
      envelope = this.cipher ? JSON.parse(this.cipher.decrypt(arg.data)).data : arg.data;
    } catch {
      this.undecodable++;
      return;
    }
    this.events.push(envelope);
    for (const w of this.waiters.slice()) {
      if (w.match(envelope)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        clearTimeout(w.timer);
        w.resolve(envelope);
      }
    }
  }

  send(en, data = {}, { token = this.token } = {}) {
    const envelope = { en, did: this.did, token, data };
    this.socket.emit('req', this.cipher ? { data: this.cipher.encrypt(JSON.stringify(envelope)) } : envelope);
  }

  emitRaw(arg) {
    this.socket.emit('req', arg);
  }

  // Resolves with the next envelope (from now on, or already received after `since`) that matches.
  waitFor(en, predicate = () => true, { timeout = 5000, since = null } = {}) {
    const match = (e) => e.en === en && predicate(e);
    if (since !== null) {
      const found = this.events.slice(since).find(match);
      if (found) return Promise.resolve(found);
    }
    return new Promise((resolve, reject) => {
      const waiter = { match, resolve };
      waiter.timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(waiter), 1);
        reject(new Error(`timed out waiting for ${en}; got ${this.events.map((e) => e.en).join(',')}`));
      }, timeout);
      this.waiters.push(waiter);
    });
  }

  // Sends a request and resolves with the first answer named `answer` (default the same name).
  async request(en, data = {}, answer = en, options = {}) {
    const promise = this.waitFor(answer, () => true, options);
    this.send(en, data, options);
    return promise;
  }

  async login(data = {}) {
    const payload = { un: 'Guest', ue: 'EN', ult: 'guest', det: 'Android', DeviceId: this.did, SerialNumber: this.did, av: '1.0', iv: '1.0', firebaseTokenId: '', ...data };
    const answer = await this.request('GAME_LOGIN', payload);
    if (answer.status !== 'error') {
      this.token = answer.token;
      this.playerId = answer.data._id;
    }
    return answer;
  }

  close() {
    if (this.socket) this.socket.disconnect();
  }
}

async function signedIn(server, options) {
  const player = await new Player(server, options).connect();
  await player.login();
  return player;
}

// Plays the lowest legal card whenever it is this player's turn, the way the robots do.
function autoPlay(player) {
  const hands = new Map();
  let table = [];
  let mySi = null;
  const pick = () => {
    const hand = hands.get(mySi) || [];
    const led = table.length ? table[0][0] : null;
    const legal = led && hand.some((c) => c[0] === led) ? hand.filter((c) => c[0] === led) : hand;
    return legal.slice().sort(compareLow)[0];
  };
  const onEvent = (e) => {
    if (e.status !== 'success') return;
    const d = e.data;
    if (e.en === 'GT') {
      mySi = d.pi.find((p) => p._id === player.playerId)?.si ?? mySi;
      for (const p of d.pi) hands.set(p.si, p.cards.slice());
      table = d.ath.filter((c) => !c.includes('U'));
    } else if (e.en === 'SDC') {
      for (const s of d.s) hands.set(s.si, s.cards.slice());
      table = [];
    } else if (e.en === 'throwCard') {
      const hand = hands.get(d.si) || [];
      if (hand.includes(d.card)) hand.splice(hand.indexOf(d.card), 1);
      table.push(d.card);
    } else if (e.en === 'handWon') {
      table = [];
    } else if (e.en === 'setCards') {
      hands.set(d.si, d.cards.slice());
      table = [];
    } else if (e.en === 'UTS' && d.nt === mySi) {
      player.send('throwCard', { card: pick() });
    }
  };
  const original = player.received.bind(player);
  player.received = (arg) => {
    const before = player.events.length;
    original(arg);
    if (player.events.length > before) onEvent(player.events[player.events.length - 1]);
  };
  return { hands, mySi: () => mySi };
}

module.exports = { startTestServer, Player, signedIn, autoPlay, kKey, kIv, kFastTimers };
