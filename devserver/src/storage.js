'use strict';
// Player accounts in SQLite. Every chip movement goes through applyDeltas, one transaction per
// movement, so a crash never leaves half a game paid out.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const Database = require('better-sqlite3');

const kKinds = ['guest', 'fb', 'gmail', 'apple'];

function newId() {
  return crypto.randomBytes(12).toString('hex');
}

class Storage {
  constructor(dbPath) {
    if (dbPath !== ':memory:') fs.mkdirSync(path.dirname(dbPath), { recursive: true });
    this.db = new Database(dbPath);
    this.db.pragma('journal_mode = WAL');
    this.db.exec(`
      CREATE TABLE IF NOT EXISTS players (
        id TEXT PRIMARY KEY,
        kind TEXT NOT NULL,
        provider_id TEXT NOT NULL,
        name TEXT NOT NULL DEFAULT '',
        email TEXT NOT NULL DEFAULT '',
        pp TEXT NOT NULL DEFAULT '',
        fid TEXT NOT NULL DEFAULT '',
        chips INTEGER NOT NULL,
        lang TEXT NOT NULL DEFAULT 'en',
        referral_code TEXT NOT NULL,
        games_played INTEGER NOT NULL DEFAULT 0,
        games_won INTEGER NOT NULL DEFAULT 0,
        avatars TEXT NOT NULL DEFAULT '[]',
        daily_bonus_date TEXT NOT NULL DEFAULT '',
        daily_bonus_day INTEGER NOT NULL DEFAULT 0,
        timer_bonus_at INTEGER NOT NULL DEFAULT 0,
        video_bonus_at INTEGER NOT NULL DEFAULT 0,
        created_at INTEGER NOT NULL,
        UNIQUE (kind, provider_id)
      );
      CREATE TABLE IF NOT EXISTS buddies (
        owner TEXT NOT NULL,
        buddy TEXT NOT NULL,
        status TEXT NOT NULL,
        PRIMARY KEY (owner, buddy)
      );
      CREATE TABLE IF NOT EXISTS house (
        account TEXT PRIMARY KEY,
        chips INTEGER NOT NULL
      );
      CREATE TABLE IF NOT EXISTS winner_notifications (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        pp TEXT NOT NULL,
        message TEXT NOT NULL,
        time TEXT NOT NULL
      );
      -- The leaderboards read these indexes in order and stop at the limit, whatever the number of accounts.
      CREATE INDEX IF NOT EXISTS players_by_chips ON players (chips DESC, id);
      CREATE INDEX IF NOT EXISTS players_by_ratio ON players (CAST(games_won AS REAL) / games_played DESC, games_played DESC, id)
        WHERE games_played > 0;
      -- Chips that entered the game (starting chips, bonuses, purchases): the only way the total grows.
      CREATE TABLE IF NOT EXISTS grants (
        player TEXT NOT NULL,
        kind TEXT NOT NULL,
        amount INTEGER NOT NULL,
        ref TEXT NOT NULL DEFAULT '',
        at INTEGER NOT NULL
      );
      CREATE TABLE IF NOT EXISTS reviews (
        player TEXT NOT NULL,
        payload TEXT NOT NULL,
        at INTEGER NOT NULL
      );
    `);
    // Columns added after the first release of this file; an older database gains them here.
    const columns = new Set(this.db.prepare('PRAGMA table_info(players)').all().map((c) => c.name));
    if (!columns.has('level_rewarded')) this.db.exec('ALTER TABLE players ADD COLUMN level_rewarded INTEGER NOT NULL DEFAULT 1');
    if (!columns.has('rdp')) this.db.exec('ALTER TABLE players ADD COLUMN rdp INTEGER NOT NULL DEFAULT 0');
    this.q = {
      byProvider: this.db.prepare('SELECT * FROM players WHERE kind = ? AND provider_id = ?'),
      byId: this.db.prepare('SELECT * FROM players WHERE id = ?'),
      insert: this.db.prepare(`INSERT INTO players (id, kind, provider_id, name, email, pp, fid, chips, referral_code,
        daily_bonus_date, timer_bonus_at, created_at)
        VALUES (@id, @kind, @provider_id, @name, @email, @pp, @fid, @chips, @referral_code, @daily_bonus_date,
        @timer_bonus_at, @created_at)`),
      updateProfile: this.db.prepare('UPDATE players SET name = @name, email = @email, pp = @pp, fid = @fid WHERE id = @id'),
      addChips: this.db.prepare('UPDATE players SET chips = chips + ? WHERE id = ?'),
      chips: this.db.prepare('SELECT chips FROM players WHERE id = ?'),
      gameResult: this.db.prepare('UPDATE players SET games_played = games_played + 1, games_won = games_won + ? WHERE id = ?'),
      setField: {},
      houseAdd: this.db.prepare(`INSERT INTO house (account, chips) VALUES (?, ?)
        ON CONFLICT (account) DO UPDATE SET chips = chips + excluded.chips`),
      houseChips: this.db.prepare('SELECT COALESCE(SUM(chips), 0) AS chips FROM house'),
      playerChips: this.db.prepare('SELECT COALESCE(SUM(chips), 0) AS chips FROM players'),
      grant: this.db.prepare('INSERT INTO grants (player, kind, amount, ref, at) VALUES (?, ?, ?, ?, ?)'),
      grantsTotal: this.db.prepare('SELECT COALESCE(SUM(amount), 0) AS total FROM grants'),
      topChips: this.db.prepare('SELECT * FROM players ORDER BY chips DESC, id LIMIT ?'),
      topRatio: this.db.prepare(`SELECT * FROM players WHERE games_played > 0
        ORDER BY CAST(games_won AS REAL) / games_played DESC, games_played DESC, id LIMIT ?`),
      buddies: this.db.prepare(`SELECT p.*, b.status AS buddy_status FROM buddies b JOIN players p ON p.id = b.buddy
        WHERE b.owner = ? AND b.status = ?`),
      setBuddy: this.db.prepare('INSERT INTO buddies (owner, buddy, status) VALUES (?, ?, ?) ON CONFLICT (owner, buddy) DO UPDATE SET status = excluded.status'),
      buddyStatus: this.db.prepare('SELECT status FROM buddies WHERE owner = ? AND buddy = ?'),
      removeBuddy: this.db.prepare('DELETE FROM buddies WHERE (owner = ? AND buddy = ?) OR (owner = ? AND buddy = ?)'),
      addWinner: this.db.prepare('INSERT INTO winner_notifications (pp, message, time) VALUES (?, ?, ?)'),
      recentWinners: this.db.prepare('SELECT pp, message, time FROM winner_notifications WHERE time >= ? ORDER BY id DESC LIMIT ?'),
      review: this.db.prepare('INSERT INTO reviews (player, payload, at) VALUES (?, ?, ?)'),
    };
    for (const field of ['name', 'pp', 'lang', 'avatars', 'daily_bonus_date', 'daily_bonus_day', 'timer_bonus_at', 'video_bonus_at', 'level_rewarded', 'rdp']) {
      this.q.setField[field] = this.db.prepare(`UPDATE players SET ${field} = ? WHERE id = ?`);
    }
    // A new account's starting chips are a grant like any other.
    this.createTx = this.db.transaction((row) => {
      this.q.insert.run(row);
      this.q.grant.run(row.id, 'start', row.chips, '', row.created_at);
    });
    this.applyDeltasTx = this.db.transaction((deltas, { bank = 0, grant = null, then = null } = {}) => {
      for (const { id, delta } of deltas) {
        const row = this.q.chips.get(id);
        if (!row) throw new Error(`no player ${id}`);
        if (row.chips + delta < 0) throw new Error('balance would become negative');
        this.q.addChips.run(delta, id);
      }
      if (bank !== 0) this.q.houseAdd.run('bank', bank);
      if (grant) this.q.grant.run(grant.player, grant.kind, grant.amount, grant.ref || '', Date.now());
      if (then) then();
      return deltas.map(({ id }) => ({ id, chips: this.q.chips.get(id).chips }));
    });
    // A purchase from the house (a gift): the buyer's chips fall, the house's rise, in one go.
    this.payHouseTx = this.db.transaction((id, account, price) => {
      const [balance] = this.applyDeltasTx([{ id, delta: -price }]);
      this.q.houseAdd.run(account, price);
      return balance;
    });
  }

  // Finds the player of a sign-in or creates one; profile fields of the request refresh the record.
  findOrCreate({ kind, providerId, name, email, pp, fid }, { startingChips, bonusDate, now }) {
    if (!kKinds.includes(kind)) throw new Error('unknown sign-in kind');
    const existing = this.q.byProvider.get(kind, providerId);
    if (existing) {
      const update = {
        id: existing.id,
        name: kind === 'guest' || !name ? existing.name : name,
        email: email || existing.email,
        pp: kind === 'gmail' && pp ? pp : existing.pp,
        fid: kind === 'fb' ? providerId : existing.fid,
      };
      this.q.updateProfile.run(update);
      return { player: this.q.byId.get(existing.id), isNew: false };
    }
    const id = newId();
    // A new account without a picture of its own is given one avatar, which it then owns.
    // An avatar number in the sign-in is no picture of its own: avatars are bought.
    if (/^\d+$/.test(pp || '')) pp = '';
    const givenAvatar = pp ? null : Math.floor(Math.random() * 10);
    this.createTx({
      id,
      kind,
      provider_id: providerId,
      name: name || `Guest${id.slice(-5).toUpperCase()}`,
      email: email || '',
      pp: pp || String(givenAvatar),
      fid: kind === 'fb' ? providerId : '',
      chips: startingChips,
      referral_code: id.slice(-8).toUpperCase(),
      // The first daily bonus comes the day after the account is made; the timed one runs from now.
      // The date of the last daily bonus: empty, the first one comes with the first sign-in.
      daily_bonus_date: bonusDate,
      timer_bonus_at: now,
      created_at: now,
    });
    if (givenAvatar !== null) this.set(id, 'avatars', JSON.stringify([givenAvatar]));
    return { player: this.q.byId.get(id), isNew: true };
  }

  get(id) {
    return this.q.byId.get(id) || null;
  }

  chips(id) {
    const row = this.q.chips.get(id);
    return row ? row.chips : null;
  }

  // deltas: [{id, delta}]; all or nothing. Returns the new balances.
  // deltas: [{id, delta}]; all or nothing. Returns the new balances. `bank` moves chips into (or
  // out of) the house's bank account, `grant` records chips that enter the game, `then` runs
  // further writes of the same movement (an order, a receipt) inside the transaction.
  applyDeltas(deltas, options) {
    return this.applyDeltasTx(deltas, options);
  }

  // Chips given to a player from outside the game (a bonus, a purchase), recorded.
  grant(id, kind, amount, ref = '', then = null) {
    const [{ chips }] = this.applyDeltasTx([{ id, delta: amount }], { grant: { player: id, kind, amount, ref }, then });
    return chips;
  }

  // Chips a player pays to the house's bank (goods, withdrawals); returns the new balance.
  spend(id, amount, then = null) {
    const [{ chips }] = this.applyDeltasTx([{ id, delta: -amount }], { bank: amount, then });
    return chips;
  }

  // The audit figures: what the accounts and the house hold, and every chip ever granted.
  totals() {
    return { accounts: this.q.playerChips.get().chips, bank: this.q.houseChips.get().chips, granted: this.q.grantsTotal.get().total };
  }

  // Charges a player `price` chips for the house account `account`; throws when he cannot pay.
  payHouse(id, account, price) {
    return this.payHouseTx(id, account, price);
  }

  // Every chip the server holds: the players' balances and the house's accounts.
  totalChips() {
    return this.q.playerChips.get().chips + this.q.houseChips.get().chips;
  }

  recordGame(id, won) {
    this.q.gameResult.run(won ? 1 : 0, id);
  }

  // Buys an avatar: the chips, the owned list and the picture change in one transaction.
  buyAvatar(id, index, price) {
    return this.db.transaction(() => {
      const player = this.q.byId.get(id);
      const owned = JSON.parse(player.avatars);
      let chips = player.chips;
      if (!owned.includes(index)) {
        if (player.chips < price) throw new Error('not enough chips');
        this.q.addChips.run(-price, id);
        this.q.houseAdd.run('avatars', price);
        owned.push(index);
        this.q.setField.avatars.run(JSON.stringify(owned), id);
        chips = this.q.chips.get(id).chips;
      }
      this.q.setField.pp.run(String(index), id);
      return { owned, chips, bought: owned.length !== JSON.parse(player.avatars).length };
    })();
  }

  set(id, field, value) {
    this.q.setField[field].run(value, id);
  }

  topByChips(limit) {
    return this.q.topChips.all(limit);
  }

  topByWinRatio(limit) {
    return this.q.topRatio.all(limit);
  }

  buddies(owner, status) {
    return this.q.buddies.all(owner, status);
  }

  buddyStatus(owner, buddy) {
    const row = this.q.buddyStatus.get(owner, buddy);
    return row ? row.status : null;
  }

  setBuddy(owner, buddy, status) {
    this.q.setBuddy.run(owner, buddy, status);
  }

  removeBuddy(a, b) {
    this.q.removeBuddy.run(a, b, b, a);
  }

  addWinnerNotification({ pp, message, time }) {
    this.q.addWinner.run(pp, message, time);
  }

  // Newest first, none older than `since` (an ISO time text).
  recentWinnerNotifications(since, limit) {
    return this.q.recentWinners.all(since, limit);
  }

  addReview(player, payload, now) {
    this.q.review.run(player, JSON.stringify(payload), now);
  }

  close() {
    this.db.close();
  }
}

module.exports = { Storage, kKinds };
