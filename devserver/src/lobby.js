'use strict';
// Finding, opening and leaving tables, and the requests a seated player sends to his table.
const crypto = require('crypto');
const { Table } = require('./table');
const { RequestError, text, integer } = require('./session');
const { isCardName } = require('./rules');

class Lobby {
  constructor(hub) {
    this.hub = hub;
    this.tables = new Map();
    this.byCode = new Map();
    this.playerTable = new Map();
    this.watching = new Map(); // spectator id -> the table he watches
  }

  tableOf(playerId) {
    return this.playerTable.get(playerId) || null;
  }

  bind(playerId, table) {
    this.playerTable.set(playerId, table);
  }

  unbind(playerId, table) {
    if (this.playerTable.get(playerId) === table) this.playerTable.delete(playerId);
  }

  watchOf(playerId) {
    return this.watching.get(playerId) || null;
  }

  watch(playerId, table) {
    this.watching.set(playerId, table);
  }

  unwatch(playerId, table) {
    if (this.watching.get(playerId) === table) this.watching.delete(playerId);
  }

  // The table a player is at, seated or watching.
  roomOf(playerId) {
    return this.tableOf(playerId) || this.watchOf(playerId);
  }

  open(options) {
    const table = new Table(this.hub, options);
    this.tables.set(table.id, table);
    if (table.code) this.byCode.set(table.code, table);
    this.hub.log('table', table.id, 'opened', options.isPrivate ? `private ${table.code}` : 'public', 'stake', table.bv, 'seats', table.ms);
    return table;
  }

  remove(table) {
    if (!this.tables.has(table.id)) return;
    for (const id of [...table.spectators.keys()]) table.removeSpectator(id);
    table.close();
    this.tables.delete(table.id);
    if (table.code) this.byCode.delete(table.code);
    for (const [playerId, t] of this.playerTable) if (t === table) this.playerTable.delete(playerId);
    this.hub.log('table', table.id, 'closed');
  }

  newCode() {
    for (;;) {
      const code = String(crypto.randomInt(0, 1000000)).padStart(6, '0');
      if (!this.byCode.has(code)) return code;
    }
  }

  // The stake and seat count of a table request, checked against the ladder and the balance.
  tableRequest(session, data) {
    const bv = integer(data, 'bv');
    const ms = integer(data, 'ms', 4);
    if (!this.hub.settings.PRIVATE_WAGER.includes(bv)) throw new RequestError('Invalid stake');
    if (ms !== 4 && ms !== 5) throw new RequestError('Invalid seat count');
    const player = this.hub.storage.get(session.playerId);
    if (player.chips < bv) throw new RequestError('You do not have enough chips for this table.');
    return { bv, ms, player };
  }

  // A player who asks for a new table while seated elsewhere leaves the old one first.
  leaveCurrent(playerId) {
    const watched = this.watchOf(playerId);
    if (watched) watched.removeSpectator(playerId, { notify: false });
    const table = this.tableOf(playerId);
    if (table) table.leave(playerId);
  }

  selectTableAndJoin(session, data) {
    const { bv, ms, player } = this.tableRequest(session, data);
    this.leaveCurrent(player.id);
    let table = [...this.tables.values()].find(
      (t) => !t.isPrivate && t.bv === bv && t.ms === ms && !t.inGame && t.freeSeatCount() > 0,
    );
    if (!table) table = this.open({ bv, ms });
    table.seatHuman(player);
  }

  createPrivateTable(session, data) {
    const { bv, ms, player } = this.tableRequest(session, data);
    this.leaveCurrent(player.id);
    const table = this.open({ bv, ms, isPrivate: true, code: this.newCode() });
    table.seatHuman(player);
  }

  joinPrivateTable(session, data) {
    const code = text(data, 'code').trim();
    const table = this.byCode.get(code);
    if (!table) throw new RequestError('Invalid table code');
    const player = this.hub.storage.get(session.playerId);
    if (table.seatOf(player.id)) {
      table.rejoin(player.id);
      return;
    }
    if (table.freeSeatCount() === 0) throw new RequestError('This table is full.');
    if (player.chips < table.bv) throw new RequestError('You do not have enough chips for this table.');
    this.leaveCurrent(player.id);
    table.seatHuman(player);
  }

  leaveTable(session) {
    const watched = this.watchOf(session.playerId);
    if (watched) {
      watched.removeSpectator(session.playerId);
      return;
    }
    const table = this.tableOf(session.playerId);
    if (!table) {
      session.send('leaveRoom', {});
      return;
    }
    table.leave(session.playerId);
  }

  rejoinTable(session, data) {
    const table = this.tableOf(session.playerId);
    const tbid = text(data, 'tbid');
    if (!table || (tbid && tbid !== table.id)) throw new RequestError('You are no longer seated at that table.');
    table.rejoin(session.playerId);
  }

  throwCard(session, data) {
    const card = text(data, 'card');
    if (!isCardName(card)) throw new RequestError('Invalid card');
    const table = this.tableOf(session.playerId);
    if (!table) throw new RequestError('You are not seated at a table');
    const error = table.throwCard(session.playerId, card);
    if (error) throw new RequestError(error);
  }

  close() {
    for (const table of [...this.tables.values()]) this.remove(table);
  }
}

function registerLobby(hub) {
  const lobby = hub.lobby;
  hub.handle('selectTableAndJoin', (s, d) => lobby.selectTableAndJoin(s, d));
  hub.handle('createPrivateTable', (s, d) => lobby.createPrivateTable(s, d));
  hub.handle('joinPrivateTable', (s, d) => lobby.joinPrivateTable(s, d));
  hub.handle('leaveTable', (s) => lobby.leaveTable(s));
  hub.handle('leaveRoom', (s) => lobby.leaveTable(s));
  hub.handle('RJT', (s, d) => lobby.rejoinTable(s, d));
  hub.handle('throwCard', (s, d) => lobby.throwCard(s, d));
}

module.exports = { Lobby, registerLobby };
