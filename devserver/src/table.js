'use strict';
// One card table: its seats, the life of a game on it (countdown, boot, deal, turns, hands, result,
// next game) and the events it sends. The rules themselves are in rules.js.
//
// States ("tst"): "" waiting for players, "RoundTimerStarted" start countdown, "CollectBootValue"
// boot collected, "StartDealingCard" cards dealt, "RoundStarted" turns running, "winnerDeclare"
// result shown until the next game.
//
// Decisions: a player whose connection dropped is played for after the robots' delay (he keeps
// the seat for the game); at the next boot collection, or when the game ends, a seat whose player
// is still away, cannot cover the stake, or is a stand-in robot is freed.
const crypto = require('crypto');
const { videoForGame } = require('./video');
const { Game, sortHand } = require('./rules');
const { makeRobot, makeStandIn, chooseCard } = require('./robots');

const kInGame = new Set(['CollectBootValue', 'StartDealingCard', 'RoundStarted']);
const kMinPlayers = 4;

class Table {
  constructor(hub, { bv, ms, isPrivate = false, code = '' }) {
    this.hub = hub;
    this.settings = hub.settings;
    this.id = crypto.randomBytes(12).toString('hex');
    this.bv = bv;
    this.ms = ms;
    this.isPrivate = isPrivate;
    this.code = code;
    this.seats = new Array(ms).fill(null);
    this.state = '';
    this.game = null;
    this.unresolved = null; // a hand gathered by the rules but not yet announced
    this.pot = 0;
    this.dealer = -1;
    this.qid = '';
    this.gameNumber = 0;
    this.video = ''; // the address of this game's video, when it has one
    this.turnSi = null;
    this.turnEndsAt = 0;
    this.countdownEndsAt = 0;
    this.timers = new Map();
    this.closed = false;
    this.chat = []; // newest first, bounded by the chat handler
    this.invited = new Set(); // player ids invited to watch by a seated player
    this.spectators = new Map(); // player id -> { playerId, name, pp, asked, approved }
  }

  // ---- timers -------------------------------------------------------------------------------

  after(name, seconds, fn) {
    this.cancel(name);
    const handle = setTimeout(() => {
      this.timers.delete(name);
      if (this.closed) return;
      try {
        fn();
      } catch (e) {
        this.hub.log('table', this.id, 'timer', name, 'failed:', e.stack || e.message);
      }
    }, Math.max(0, seconds * 1000));
    this.timers.set(name, handle);
  }

  cancel(name) {
    const handle = this.timers.get(name);
    if (handle) clearTimeout(handle);
    this.timers.delete(name);
  }

  close() {
    this.closed = true;
    for (const handle of this.timers.values()) clearTimeout(handle);
    this.timers.clear();
  }

  // ---- seats --------------------------------------------------------------------------------

  get inGame() {
    return kInGame.has(this.state);
  }

  occupied() {
    return this.seats.filter(Boolean);
  }

  humans() {
    return this.occupied().filter((s) => s.kind === 'human');
  }

  freeSeatCount() {
    return this.seats.filter((s) => !s).length;
  }

  seatOf(playerId) {
    return this.seats.find((s) => s && s.playerId === playerId) || null;
  }

  seatChips(seat) {
    return seat.kind === 'human' ? this.hub.storage.chips(seat.playerId) : seat.chips;
  }

  seatEntry(seat) {
    const playing = this.game && seat.inGame;
    return {
      _id: seat.playerId,
      si: seat.si,
      name: seat.name,
      pp: seat.pp,
      chips: this.seatChips(seat),
      isRobot: seat.kind === 'robot' ? 1 : 0,
      s: seat.inGame ? 'playing' : '',
      cards: playing ? sortHand(this.handShown(seat.si)) : [],
    };
  }

  // A seat's hand as the players know it: a pickup not announced yet is still on the table.
  handShown(si) {
    const hand = this.game.hands.get(si) || [];
    const r = this.unresolved && this.unresolved.resolution;
    if (!r || r.kind !== 'pickup' || r.si !== si) return hand;
    return hand.filter((c) => !r.cards.includes(c));
  }

  // Sends an event to every seated player who is connected to this table, and to its spectators
  // (who never see a hand).
  broadcast(en, data, extra) {
    for (const seat of this.humans()) {
      if (seat.connected) this.hub.sendToPlayer(seat.playerId, en, data, extra);
    }
    if (this.spectators.size === 0) return;
    const watched = en === 'SDC' ? { ...data, s: data.s.map((e) => ({ ...e, cards: [] })) } : data;
    for (const id of this.spectators.keys()) this.hub.sendToPlayer(id, en, watched, extra);
  }

  // ---- spectators ---------------------------------------------------------------------------

  // An invited player watches: he gets the table without anyone's hand.
  spectate(player) {
    this.invited.delete(player.id);
    this.spectators.set(player.id, { playerId: player.id, name: player.name, pp: player.pp, asked: false, approved: false });
    this.hub.lobby.watch(player.id, this);
    this.hub.log('table', this.id, 'spectator', player.id);
    this.hub.sendToPlayer(player.id, 'GT', this.snapshot({ hideHands: true }));
  }

  spectatorNamed(name) {
    return [...this.spectators.values()].find((w) => w.name === name) || null;
  }

  removeSpectator(playerId, { notify = true } = {}) {
    if (!this.spectators.delete(playerId)) return;
    this.hub.lobby.unwatch(playerId, this);
    if (notify) this.hub.sendToPlayer(playerId, 'leaveRoom', {});
    this.hub.log('table', this.id, 'spectator left', playerId);
  }

  // Spectators whose request to play was accepted take the free seats, between games only.
  seatApproved() {
    if (this.inGame || this.closed) return;
    for (const w of [...this.spectators.values()]) {
      if (!w.approved || this.freeSeatCount() === 0) continue;
      const player = this.hub.storage.get(w.playerId);
      if (!player || player.chips < this.bv || !this.hub.sessions.has(w.playerId)) continue;
      this.removeSpectator(w.playerId, { notify: false });
      this.seatHuman(player);
    }
  }

  broadcastExcept(playerId, en, data) {
    for (const seat of this.humans()) {
      if (seat.connected && seat.playerId !== playerId) this.hub.sendToPlayer(seat.playerId, en, data);
    }
  }

  snapshot({ hideHands = false } = {}) {
    const ath = new Array(this.ms).fill('U');
    const onTable = this.unresolved ? this.unresolved.onTable : this.game ? this.game.table : [];
    for (const { si, card } of onTable) ath[si] = card;
    const now = Date.now();
    return {
      _id: this.id,
      tblBootedAmount: this.bv,
      minPoint: -100,
      maxPoint: 100,
      ms: this.ms,
      privateTableCode: this.code,
      _ip: this.isPrivate ? 1 : 0,
      pi: this.occupied().map((s) => (hideHands ? { ...this.seatEntry(s), cards: [] } : this.seatEntry(s))),
      tst: this.state,
      tos: this.turnSi ?? -1,
      userTurnTimer: this.turnSi === null ? this.settings.turnTimeSeconds : Math.max(0, (this.turnEndsAt - now) / 1000),
      cd: this.dealer < 0 ? 0 : this.dealer,
      pv: this.pot,
      ath,
      Timer: this.state === 'RoundTimerStarted' ? Math.max(0, Math.ceil((this.countdownEndsAt - now) / 1000)) : 0,
      video: this.state === 'RoundStarted' ? this.video : '',
      ap: this.occupied().length,
    };
  }

  // Seats a signed-in player on the first free seat; the caller has checked the chips.
  seatHuman(player) {
    const si = this.seats.indexOf(null);
    if (si < 0) return null;
    const seat = { si, kind: 'human', playerId: player.id, name: player.name, pp: player.pp, connected: true, inGame: false };
    this.seats[si] = seat;
    this.hub.lobby.bind(player.id, this);
    this.hub.log('table', this.id, 'seat', si, 'player', player.id);
    this.hub.sendToPlayer(player.id, 'GT', this.snapshot());
    this.broadcastExcept(player.id, 'JT', this.seatEntry(seat));
    this.scheduleRobots();
    this.maybeStart();
    return seat;
  }

  seatRobot() {
    const si = this.seats.indexOf(null);
    if (si < 0) return;
    const robot = makeRobot(this.occupied().map((s) => s.name), this.settings.robotChips);
    const seat = { si, ...robot, connected: false, inGame: false };
    this.seats[si] = seat;
    this.hub.log('table', this.id, 'seat', si, 'robot', seat.name);
    this.broadcast('JT', this.seatEntry(seat));
  }

  // Frees a seat between games; `message` goes to the player who loses it.
  freeSeat(seat, message = '') {
    this.seats[seat.si] = null;
    const data = { uid: seat.playerId, chips: 0, si: seat.si, isComputer: 0 };
    if (seat.kind === 'human') {
      data.chips = this.hub.storage.chips(seat.playerId);
      this.hub.lobby.unbind(seat.playerId, this);
      if (seat.connected) this.hub.sendToPlayer(seat.playerId, 'leaveTable', data, message ? { message } : {});
    }
    this.broadcast('leaveTable', data);
    this.hub.log('table', this.id, 'seat', seat.si, 'freed', seat.playerId);
  }

  // A player leaves on purpose: during a game a robot takes the seat over, otherwise it is freed.
  leave(playerId) {
    const seat = this.seatOf(playerId);
    if (!seat) return;
    if (this.inGame && seat.inGame) {
      const chips = this.hub.storage.chips(playerId);
      Object.assign(seat, makeStandIn(), { si: seat.si, inGame: true, connected: false, replaced: playerId });
      const data = { uid: playerId, chips, si: seat.si, isComputer: 1 };
      this.hub.lobby.unbind(playerId, this);
      this.hub.sendToPlayer(playerId, 'leaveTable', data, { message: 'You left the table.' });
      this.broadcast('leaveTable', data);
      this.hub.log('table', this.id, 'seat', seat.si, 'taken over by a robot from', playerId);
      if (this.turnSi === seat.si) this.scheduleTurnPlay(this.settings.robotPlaySeconds);
    } else {
      this.freeSeat(seat, 'You left the table.');
      this.seatApproved();
      if (this.state === 'RoundTimerStarted' && this.occupied().length < kMinPlayers) {
        this.cancel('phase');
        this.state = '';
        this.hub.log('table', this.id, 'countdown stopped, too few players');
      }
    }
    this.afterSeatChange();
  }

  // The player's connection dropped: he keeps the seat and is played for.
  disconnected(playerId) {
    const seat = this.seatOf(playerId);
    if (!seat || !seat.connected) return;
    seat.connected = false;
    this.hub.log('table', this.id, 'seat', seat.si, 'away');
    if (this.turnSi === seat.si) this.scheduleTurnPlay(this.settings.robotPlaySeconds);
  }

  rejoin(playerId) {
    const seat = this.seatOf(playerId);
    if (!seat) return false;
    seat.connected = true;
    this.hub.log('table', this.id, 'seat', seat.si, 'back');
    this.hub.sendToPlayer(playerId, 'RJT', { tbid: this.id });
    this.hub.sendToPlayer(playerId, 'GT', this.snapshot());
    if (this.turnSi === seat.si) this.scheduleTurnPlay(Math.max(0, (this.turnEndsAt - Date.now()) / 1000));
    this.scheduleRobots();
    return true;
  }

  // With no one left to play for, the table goes away (its spectators back to the lobby).
  afterSeatChange() {
    if (this.humans().length === 0) {
      this.hub.lobby.remove(this);
      return;
    }
    this.scheduleRobots();
  }

  scheduleRobots() {
    if (this.isPrivate || this.state !== '' || this.freeSeatCount() === 0 || this.timers.has('robots')) return;
    if (!this.humans().some((s) => s.connected)) return;
    this.after('robots', this.settings.robotWaitSeconds, () => {
      if (this.state !== '' || !this.humans().some((s) => s.connected)) return;
      while (this.freeSeatCount() > 0) this.seatRobot();
      this.maybeStart();
    });
  }

  // ---- a game -------------------------------------------------------------------------------

  maybeStart() {
    if (this.state !== '' || this.occupied().length < kMinPlayers) return;
    this.cancel('robots');
    this.state = 'RoundTimerStarted';
    this.qid = crypto.randomBytes(8).toString('hex');
    const seconds = this.settings.roundTimerSeconds;
    this.countdownEndsAt = Date.now() + seconds * 1000;
    this.hub.log('table', this.id, 'RTS', seconds);
    this.gameNumber += 1;
    this.video = videoForGame(this.settings, this.hub, this.gameNumber);
    this.broadcast('RTS', { rts: seconds, qid: this.qid, playVideo: this.video });
    this.after('phase', seconds, () => this.collectBoot());
  }

  // Frees the seats that cannot take part in the next game.
  dropUnfit() {
    for (const seat of this.occupied()) {
      if (seat.standIn) this.freeSeat(seat);
      else if (seat.kind === 'human' && !seat.connected) this.freeSeat(seat);
      else if (this.seatChips(seat) < this.bv) this.freeSeat(seat, 'You do not have enough chips for this table.');
    }
  }

  collectBoot() {
    this.dropUnfit();
    const payers = this.occupied();
    if (payers.length < kMinPlayers) {
      this.state = '';
      this.hub.log('table', this.id, 'not enough players for a game');
      this.afterSeatChange();
      return;
    }
    const humans = payers.filter((s) => s.kind === 'human');
    // Robots play with the bank's chips, so the pot holds only chips that are accounted for.
    const robots = payers.length - humans.length;
    const balances = this.hub.storage.applyDeltas(humans.map((s) => ({ id: s.playerId, delta: -this.bv })), { bank: -robots * this.bv });
    for (const seat of payers) {
      seat.inGame = true;
      if (seat.kind === 'robot') seat.chips -= this.bv;
    }
    this.pot = this.bv * payers.length;
    const sis = payers.map((s) => s.si);
    this.dealer = sis.find((si) => si > this.dealer) ?? sis[0];
    this.state = 'CollectBootValue';
    this.hub.log('table', this.id, 'CBV', this.bv, 'from', sis.join(','), 'dealer', this.dealer, 'pot', this.pot);
    this.broadcast('CBV', { qid: this.qid, cd: this.dealer, bv: this.bv, s: sis });
    for (const { id, chips } of balances) this.hub.balanceChanged(id, chips);
    this.after('phase', this.settings.bootToDealSeconds, () => this.deal());
  }

  deal() {
    const seats = this.occupied().filter((s) => s.inGame).map((s) => s.si);
    this.game = new Game({ seats, dealer: this.dealer, hands: this.hub.fixedHands ? this.hub.fixedHands(this) : null });
    this.state = 'StartDealingCard';
    const entries = this.game.dealOrder().map((si) => ({ si, cards: sortHand(this.game.hands.get(si)) }));
    this.hub.log('table', this.id, 'SDC', entries.map((e) => `${e.si}:${e.cards.length}`).join(' '));
    this.broadcast('SDC', { s: entries });
    this.after('phase', this.settings.dealToFirstTurnSeconds, () => {
      this.state = 'RoundStarted';
      this.startTurn(this.game.turn);
    });
  }

  startTurn(si) {
    this.turnSi = si;
    const seconds = this.settings.turnTimeSeconds;
    this.turnEndsAt = Date.now() + seconds * 1000;
    this.hub.log('table', this.id, 'UTS', si);
    this.broadcast('UTS', { nt: si, turnTime: seconds });
    const seat = this.seats[si];
    const playedFor = !seat || seat.kind === 'robot' || !seat.connected;
    this.scheduleTurnPlay(playedFor ? this.settings.robotPlaySeconds : seconds);
  }

  // The card played for a seat when its turn runs out, or by a robot or for an away player.
  scheduleTurnPlay(seconds) {
    const si = this.turnSi;
    this.after('turn', seconds, () => {
      if (this.turnSi !== si || !this.game) return;
      const seat = this.seats[si];
      const why = seat.kind === 'robot' ? '(robot)' : seat.connected ? '(turn ran out)' : '(player away)';
      this.applyPlay(si, chooseCard(this.game, si), why);
    });
  }

  // A "throwCard" request. Returns an error text, or null when the card was played.
  throwCard(playerId, card) {
    const seat = this.seatOf(playerId);
    if (!seat || !this.game || this.state !== 'RoundStarted') return 'No game in progress';
    if (this.turnSi !== seat.si) return 'Not your turn';
    const refusal = this.game.refusal(seat.si, card);
    if (refusal) return refusal;
    this.applyPlay(seat.si, card);
    return null;
  }

  applyPlay(si, card, why = '') {
    const onTable = [...this.game.table, { si, card }];
    const { error, resolution } = this.game.play(si, card);
    if (error) throw new Error(`illegal play for seat ${si}: ${error}`);
    this.cancel('turn');
    this.hub.log('table', this.id, 'throwCard', si, card, why);
    this.broadcast('throwCard', { si, card });
    if (!resolution) {
      this.startTurn(this.game.turn);
      return;
    }
    this.turnSi = null;
    // The rules have gathered the hand already; until "handWon"/"setCards" goes out, the players
    // still see its cards on the table, and a rejoin's snapshot must show them there too.
    this.unresolved = { onTable, resolution };
    this.after('phase', this.settings.handResolveSeconds, () => this.resolve(resolution));
  }

  resolve(r) {
    this.unresolved = null;
    if (r.kind === 'handWon') {
      this.hub.log('table', this.id, 'handWon', r.si, r.cards.join(','));
      this.broadcast('handWon', { si: r.si, cards: r.cards });
    } else {
      const hand = sortHand(this.game.hands.get(r.si));
      this.hub.log('table', this.id, 'setCards', r.si, `${hand.length} cards`);
      this.broadcast('setCards', { si: r.si, cards: hand });
    }
    if (r.out.length) this.hub.log('table', this.id, 'out', r.out.join(','));
    if (r.gameOver) this.finishGame();
    else this.startTurn(r.next);
  }

  finishGame() {
    const game = this.game;
    const winners = game.outOrder.slice();
    const share = winners.length ? Math.floor(this.pot / winners.length) : 0;
    const remainder = winners.length ? this.pot - share * winners.length : 0;
    const won = new Map(winners.map((si, i) => [si, share + (i === 0 ? remainder : 0)]));
    const players = game.seats.map((si) => this.seats[si]).filter(Boolean);
    const deltas = players.filter((s) => s.kind === 'human' && won.get(s.si)).map((s) => ({ id: s.playerId, delta: won.get(s.si) }));
    const robotWinnings = players.filter((s) => s.kind === 'robot').reduce((sum, s) => sum + (won.get(s.si) || 0), 0);
    const balances = this.hub.storage.applyDeltas(deltas, { bank: robotWinnings });
    for (const seat of players) {
      if (seat.kind === 'robot') seat.chips += won.get(seat.si) || 0;
      else this.hub.storage.recordGame(seat.playerId, won.has(seat.si));
    }
    const pi = players.map((seat) => {
      const entry = { si: seat.si, _id: seat.playerId, name: seat.name, pp: seat.pp, won: won.get(seat.si) || 0, chips: this.seatChips(seat) };
      if (won.has(seat.si)) entry.w = 1;
      return entry;
    });
    this.hub.log('table', this.id, 'userWinner', winners.join(','), 'loser', game.loser, 'pot', this.pot);
    this.broadcast('userWinner', { winners, loser: game.loser, pi, playVideo: this.video });
    for (const { id, chips } of balances) this.hub.balanceChanged(id, chips);
    for (const seat of players) {
      if (seat.kind === 'human' && won.get(seat.si)) this.hub.winners.gameWon(this.hub.storage.get(seat.playerId), won.get(seat.si));
    }
    this.pot = 0;
    this.game = null;
    this.turnSi = null;
    for (const seat of this.occupied()) seat.inGame = false;
    this.state = 'winnerDeclare';
    this.after('phase', this.settings.NRT, () => this.nextGame());
  }

  nextGame() {
    this.state = '';
    this.dropUnfit();
    this.seatApproved();
    if (this.humans().length === 0) {
      this.hub.lobby.remove(this);
      return;
    }
    this.maybeStart();
    this.scheduleRobots();
  }
}

module.exports = { Table, kMinPlayers };
