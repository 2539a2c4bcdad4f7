'use strict';
// Profiles, names and pictures, buddies, table chat, gifts, leaderboards, language and ratings.
const crypto = require('crypto');
const { RequestError, text, playerText, integer } = require('./session');

const kNameLength = 20;
const kChatLength = 200;

const kLeaderboardSize = 50;
const kChatKeep = 50;
const kAvatarCount = 10;
const kChatBurst = 5;
const kChatWindowMs = 2000;
const kGiftCount = 8; // the client's gift catalogue
// Line and paragraph separators, bidirectional embeddings and overrides: they could make a message
// read as something else.
const kBidi = /[\u2028\u2029\u202a-\u202e\u2066-\u2069]/;

function profileOf(player) {
  return { _id: player.id, userName: player.name, pp: player.pp };
}

// Avatars bought or given with the account; the current picture may always be chosen again.
function ownsAvatar(player, index) {
  return JSON.parse(player.avatars).includes(index) || String(index) === player.pp;
}

function registerSocial(hub) {
  const { storage, lobby } = hub;

  hub.handle('userProfile', (s, d) => {
    const id = text(d, 'userId') || s.playerId;
    const player = storage.get(id);
    if (!player) {
      const table = lobby.tableOf(s.playerId);
      const seat = table && table.seatOf(id);
      if (!seat) throw new RequestError('Player not found');
      s.send('userProfile', { _id: id, userName: seat.name, chips: table.seatChips(seat), pp: seat.pp, if: 0, isRobot: seat.kind === 'robot', playStatus: { gamePlayed: 0, gameWon: 0 } });
      return;
    }
    s.send('userProfile', {
      ...profileOf(player),
      chips: player.chips,
      if: storage.buddyStatus(s.playerId, id) === 'buddy' ? 1 : 0,
      isRobot: false,
      playStatus: { gamePlayed: player.games_played, gameWon: player.games_won },
    });
  });

  // Names: 1 to 20 characters, no control characters, no markup (they are shown to every player).
  hub.handle('UMP', (s, d) => {
    const name = playerText(d, 'un', kNameLength).replace(/\s+/g, ' ').trim();
    if (/[<>]/.test(name)) throw new RequestError('A name cannot hold < or >');
    if (!name) throw new RequestError('Please enter a name');
    storage.set(s.playerId, 'name', name);
    s.send('UMP', { un: name });
  });

  // Only pictures this server stores, or an avatar the player owns, can become a profile picture.
  hub.handle('changeProfile', (s, d) => {
    const pp = text(d, 'pp');
    const avatar = /^\d{1,2}$/.test(pp) && Number(pp) < kAvatarCount;
    const upload = /^uploads\/[0-9a-f-]{36}\.(?:png|jpg)$/.test(pp);
    if (!avatar && !upload) throw new RequestError('Invalid picture');
    if (avatar && !ownsAvatar(storage.get(s.playerId), Number(pp))) throw new RequestError('Buy this avatar first');
    if (upload && !hub.uploads.claim(pp)) throw new RequestError('Invalid picture');
    storage.set(s.playerId, 'pp', pp);
    s.send('changeProfile', { pp });
  });

  // Avatar i costs 200 + 200 × i chips; an avatar already owned is only selected.
  hub.handle('buyAvatar', (s, d) => {
    const index = integer(d, 'index');
    if (!Number.isInteger(index) || index < 0 || index >= kAvatarCount) throw new RequestError('Invalid avatar');
    let result;
    try {
      result = storage.buyAvatar(s.playerId, index, 200 + 200 * index);
    } catch {
      throw new RequestError('You do not have enough chips.');
    }
    if (result.bought) hub.balanceChanged(s.playerId, result.chips);
    s.send('buyAvatar', { index, avatars: result.owned });
  });

  hub.handle('LANG', (s, d) => {
    const lang = text(d, 'lang').toLowerCase();
    if (!['en', 'hi', 'pa'].includes(lang)) throw new RequestError('Unknown language');
    storage.set(s.playerId, 'lang', lang);
    s.send('LANG', { lang });
  });

  hub.handle('userReview', (s, d) => {
    const rating = integer(d, 'rating');
    if (rating < 1 || rating > 5) throw new RequestError('Invalid rating');
    storage.addReview(s.playerId, { msg: text(d, 'msg').slice(0, 500), rating }, Date.now());
    s.send('userReview', {});
  });

  // ---- buddies ------------------------------------------------------------------------------

  // Presence is the connection: a buddy is online while a live connection is signed in as him.
  const buddyEntry = (p) => ({ ...profileOf(p), s: p.buddy_status, isOnline: hub.sessions.has(p.id) ? 1 : 0 });
  hub.handle('buddyList', (s) => s.send('buddyList', storage.buddies(s.playerId, 'buddy').map(buddyEntry)));
  hub.handle('buddyNotification', (s) => s.send('buddyNotification', storage.buddies(s.playerId, 'asked').map(buddyEntry)));

  hub.handle('addBuddy', (s, d) => {
    const other = storage.get(text(d, 'BuId'));
    if (!other || other.id === s.playerId) throw new RequestError('Player not found');
    if (storage.buddyStatus(s.playerId, other.id) === 'buddy') throw new RequestError('Already a buddy');
    // One request per pair, whichever side asked first.
    if (storage.buddyStatus(other.id, s.playerId) === 'asked') throw new RequestError('Buddy request already sent');
    if (storage.buddyStatus(s.playerId, other.id) === 'asked') throw new RequestError('This player already sent you a buddy request');
    storage.setBuddy(other.id, s.playerId, 'asked');
    const me = storage.get(s.playerId);
    hub.sendToPlayer(other.id, 'addBuddyReq', { userName: me.name, pp: me.pp, s: 'asked', _id: me.id });
    hub.services.toPlayer(other.id, {
      kind: 'buddyRequest', title: 'Buddy request', body: `${me.name} wants to be your buddy`, data: { _id: me.id, userName: me.name },
    });
    s.send('addBuddy', {}, { message: 'Buddy request sent' });
  });

  hub.handle('handelBuddyReq', (s, d) => {
    const otherId = text(d, '_id');
    if (storage.buddyStatus(s.playerId, otherId) !== 'asked') throw new RequestError('No such buddy request');
    if (integer(d, 'accepted') === 1) {
      storage.setBuddy(s.playerId, otherId, 'buddy');
      storage.setBuddy(otherId, s.playerId, 'buddy');
    } else {
      storage.removeBuddy(s.playerId, otherId);
    }
    // Its own answer: a "buddyNotification" here would refill whichever tab the buddies screen shows.
    s.send('handelBuddyReq', { accepted: integer(d, 'accepted') === 1 ? 1 : 0, _id: otherId });
  });

  hub.handle('removeBuddy', (s, d) => {
    storage.removeBuddy(s.playerId, text(d, 'BuId'));
    s.send('removeBuddy', {});
  });

  hub.handle('buddyListForWatch', (s) => s.send('buddyListForWatch', storage.buddies(s.playerId, 'buddy').map(buddyEntry)));

  // Only a seated player invites, and only his buddies; each invitation is remembered so that only
  // an invited player can accept it.
  hub.handle('inviteWatchingModeUser', (s, d) => {
    const table = lobby.tableOf(s.playerId);
    const seat = table && table.seatOf(s.playerId);
    if (!seat) throw new RequestError('You are not seated at a table');
    const names = Array.isArray(d.inviteUser) ? d.inviteUser.filter((n) => typeof n === 'string') : [];
    const me = storage.get(s.playerId);
    for (const buddy of storage.buddies(s.playerId, 'buddy')) {
      if (!names.includes(buddy.name)) continue;
      table.invited.add(buddy.id);
      const invitation = {
        senderUser: me.name,
        inviteUser: buddy.name,
        oppSeat: seat.si,
        tableId: table.id,
        gameType: 'normal',
        bootAmount: table.bv,
        _ip: table.isPrivate ? 1 : 0,
      };
      hub.sendToPlayer(buddy.id, 'inviteWatchingModeUser', invitation);
      hub.services.toPlayer(buddy.id, {
        kind: 'invitation', title: 'Table invitation', body: `${me.name} invites you to a table`, data: invitation,
      });
    }
    s.send('inviteWatchingModeUser', {}, { message: 'Invitation sent' });
  });

  // A spectator asks the seated players to let him play.
  hub.handle('playingReqForWatchUser', (s) => {
    const table = lobby.watchOf(s.playerId);
    const watcher = table && table.spectators.get(s.playerId);
    if (!watcher) throw new RequestError('You are not watching a table');
    watcher.asked = true;
    for (const seat of table.humans()) {
      if (!seat.connected) continue;
      hub.sendToPlayer(seat.playerId, 'playingReqForWatchUser', { inviteUser: watcher.name, gameType: 'normal', bootAmount: table.bv });
    }
    s.send('playReqSent', {}, { message: 'Request sent' });
  });

  // Two answers share the name: with "tbid" a seated player lets a spectator who asked play (he is
  // seated when a seat is free between games); otherwise an invited player comes to watch.
  hub.handle('acceptWatchingModeReq', (s, d) => {
    const tbid = text(d, 'tbid');
    if (tbid) {
      const table = lobby.tables.get(tbid);
      if (!table || !table.seatOf(s.playerId)) throw new RequestError('You are not seated at that table.');
      const watcher = table.spectatorNamed(text(d, 'userName'));
      if (!watcher || !watcher.asked) throw new RequestError('Nobody asked to play.');
      watcher.approved = true;
      table.seatApproved();
      s.send('acceptWatchingModeReq', {}, { message: 'Request accepted' });
      return;
    }
    const table = lobby.tables.get(text(d, 'tableId'));
    if (!table) throw new RequestError('That table is no longer open.');
    if (table.seatOf(s.playerId)) {
      table.rejoin(s.playerId);
      return;
    }
    if (!table.invited.has(s.playerId)) throw new RequestError('You were not invited to this table.');
    lobby.leaveCurrent(s.playerId);
    table.spectate(storage.get(s.playerId));
  });

  // ---- chat ---------------------------------------------------------------------------------

  // Messages are plain text, normalised (control characters and lone surrogates replaced, line
  // breaks and tabs become blanks, cut at kChatLength code points); bidi overrides are refused and
  // markup stays text (clients show it as written). Each player may send kChatBurst messages in any
  // kChatWindowMs; more are refused, so no one floods the table.
  hub.handle('sendMsg', (s, d) => {
    const table = lobby.roomOf(s.playerId);
    if (!table) throw new RequestError('You are not seated at a table');
    const now = Date.now();
    s.chatTimes = (s.chatTimes || []).filter((t) => now - t < kChatWindowMs);
    if (s.chatTimes.length >= kChatBurst) throw new RequestError('You are sending messages too fast.');
    s.chatTimes.push(now);
    if (kBidi.test(typeof d.msg === 'string' ? d.msg : '')) throw new RequestError('Messages cannot hold direction overrides.');
    const msg = playerText(d, 'msg', kChatLength);
    if (!msg) throw new RequestError('Empty message');
    const entry = {
      _id: crypto.randomBytes(8).toString('hex'),
      userId: s.playerId,
      msg,
      userName: storage.get(s.playerId).name,
      time: new Date(now).toISOString().slice(0, 19),
    };
    table.chat = [entry, ...table.chat].slice(0, kChatKeep);
    table.broadcast('sendMsg', entry);
  });

  // Newest first: the client adds them from the last element to the first.
  hub.handle('chatHistory', (s) => {
    const table = lobby.roomOf(s.playerId);
    s.send('chatHistory', table ? table.chat : []);
  });

  // ---- gifts --------------------------------------------------------------------------------

  // Gift i costs 100 × (i + 1) chips for each receiver; the price is the server's. The chips go
  // to the house's gift account in the same transaction, so no chip is made or lost.
  hub.handle('buyGift', (s, d) => {
    const table = lobby.tableOf(s.playerId);
    const seat = table && table.seatOf(s.playerId);
    if (!seat) throw new RequestError('You are not seated at a table');
    const gift = integer(d, 'gift_index');
    if (gift < 0 || gift >= kGiftCount) throw new RequestError('Invalid gift');
    const type = text(d, 'type') === 'one' ? 'one' : 'all';
    const to = integer(d, 'to', seat.si);
    const receivers = type === 'one' ? [to].filter((si) => table.seats[si]) : table.occupied().filter((x) => x !== seat).map((x) => x.si);
    if (receivers.length === 0) throw new RequestError('Nobody to give a gift to');
    const price = 100 * (gift + 1) * receivers.length;
    const held = storage.totalChips();
    let chips;
    try {
      ({ chips } = storage.payHouse(s.playerId, 'gifts', price));
    } catch {
      throw new RequestError('You do not have enough chips.');
    }
    hub.log('buyGift', s.playerId, type, 'gift', gift, 'price', price, 'chips held before', held, 'after', storage.totalChips());
    table.broadcast('buyGift', { from: seat.si, gift, to, type });
    hub.balanceChanged(s.playerId, chips);
  });

  // ---- leaderboards -------------------------------------------------------------------------

  hub.handle('leaderBoard', (s) => s.send('leaderBoard', storage.topByChips(kLeaderboardSize).map((p) => ({ ...profileOf(p), chips: p.chips }))));
  hub.handle('leaderBoardWinRatio', (s) =>
    s.send(
      'leaderBoardWinRatio',
      storage.topByWinRatio(kLeaderboardSize).map((p) => ({
        ...profileOf(p),
        chips: p.chips,
        partnersShipStatus: { gamePlayed: p.games_played, gameWon: p.games_won, winratio: p.games_won / p.games_played },
      })),
    ),
  );
}

module.exports = { registerSocial };
