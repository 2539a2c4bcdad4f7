'use strict';
// Profiles, names and pictures, buddies, table chat, gifts, leaderboards, language and ratings.
const crypto = require('crypto');
const { RequestError, text, playerText, integer } = require('./session');

const kNameLength = 20;
const kChatLength = 200;

const kLeaderboardSize = 50;
const kChatKeep = 50;
const kAvatarCount = 10;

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

  const buddyEntry = (p) => ({ ...profileOf(p), s: p.buddy_status, isOnline: hub.sessions.has(p.id) ? 1 : 0 });
  hub.handle('buddyList', (s) => s.send('buddyList', storage.buddies(s.playerId, 'buddy').map(buddyEntry)));
  hub.handle('buddyNotification', (s) => s.send('buddyNotification', storage.buddies(s.playerId, 'asked').map(buddyEntry)));

  hub.handle('addBuddy', (s, d) => {
    const other = storage.get(text(d, 'BuId'));
    if (!other || other.id === s.playerId) throw new RequestError('Player not found');
    if (storage.buddyStatus(s.playerId, other.id) === 'buddy') throw new RequestError('Already a buddy');
    storage.setBuddy(other.id, s.playerId, 'asked');
    const me = storage.get(s.playerId);
    hub.sendToPlayer(other.id, 'addBuddyReq', { userName: me.name, pp: me.pp, s: 'asked', _id: me.id });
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
    s.send('buddyNotification', storage.buddies(s.playerId, 'asked').map(buddyEntry));
  });

  hub.handle('removeBuddy', (s, d) => {
    storage.removeBuddy(s.playerId, text(d, 'BuId'));
    s.send('removeBuddy', {});
  });

  hub.handle('buddyListForWatch', (s) => s.send('buddyListForWatch', storage.buddies(s.playerId, 'buddy').map(buddyEntry)));

  hub.handle('inviteWatchingModeUser', (s, d) => {
    const table = lobby.tableOf(s.playerId);
    if (!table) throw new RequestError('You are not seated at a table');
    const names = Array.isArray(d.inviteUser) ? d.inviteUser.filter((n) => typeof n === 'string') : [];
    const me = storage.get(s.playerId);
    for (const buddy of storage.buddies(s.playerId, 'buddy')) {
      if (!names.includes(buddy.name)) continue;
      hub.sendToPlayer(buddy.id, 'inviteWatchingModeUser', {
        senderUser: me.name,
        inviteUser: buddy.name,
        oppSeat: table.seatOf(s.playerId).si,
        tableId: table.id,
        gameType: 'normal',
        bootAmount: table.bv,
        _ip: table.isPrivate ? 1 : 0,
      });
    }
    s.send('inviteWatchingModeUser', {}, { message: 'Invitation sent' });
  });

  // Accepting an invitation seats the player at the inviting player's table when a seat is free.
  hub.handle('acceptWatchingModeReq', (s, d) => {
    const table = lobby.tables.get(text(d, 'tableId') || text(d, 'tbid'));
    if (!table) throw new RequestError('That table is no longer open.');
    if (table.freeSeatCount() === 0) throw new RequestError('This table is full.');
    const player = storage.get(s.playerId);
    if (player.chips < table.bv) throw new RequestError('You do not have enough chips for this table.');
    lobby.leaveCurrent(player.id);
    table.seatHuman(player);
  });

  // ---- chat ---------------------------------------------------------------------------------

  hub.handle('sendMsg', (s, d) => {
    const table = lobby.tableOf(s.playerId);
    if (!table) throw new RequestError('You are not seated at a table');
    const msg = playerText(d, 'msg', kChatLength);
    if (!msg) throw new RequestError('Empty message');
    const entry = {
      _id: crypto.randomBytes(8).toString('hex'),
      userId: s.playerId,
      msg,
      userName: storage.get(s.playerId).name,
      time: new Date().toISOString().slice(0, 19),
    };
    table.chat = [entry, ...(table.chat || [])].slice(0, kChatKeep);
    table.broadcast('sendMsg', entry);
  });

  // Newest first: the client adds them from the last element to the first.
  hub.handle('chatHistory', (s) => {
    const table = lobby.tableOf(s.playerId);
    s.send('chatHistory', table ? table.chat || [] : []);
  });

  // ---- gifts --------------------------------------------------------------------------------

  // Gift i costs 100 × (i + 1) chips for each receiver; the price is the server's.
  hub.handle('buyGift', (s, d) => {
    const table = lobby.tableOf(s.playerId);
    const seat = table && table.seatOf(s.playerId);
    if (!seat) throw new RequestError('You are not seated at a table');
    const gift = integer(d, 'gift_index');
    if (gift < 0 || gift > 49) throw new RequestError('Invalid gift');
    const type = text(d, 'type') === 'one' ? 'one' : 'all';
    const to = integer(d, 'to', seat.si);
    const receivers = type === 'one' ? [to].filter((si) => table.seats[si]) : table.occupied().filter((x) => x !== seat).map((x) => x.si);
    if (receivers.length === 0) throw new RequestError('Nobody to give a gift to');
    const price = 100 * (gift + 1) * receivers.length;
    if (storage.chips(s.playerId) < price) throw new RequestError('You do not have enough chips.');
    const [{ chips }] = storage.applyDeltas([{ id: s.playerId, delta: -price }]);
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
