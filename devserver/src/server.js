'use strict';
// Builds the whole server: storage, HTTP, Socket.IO, sessions and the request handlers.
const http = require('http');
const { Server: SocketServer } = require('socket.io');
const { loadSettings } = require('./settings');
const { Cipher } = require('./cipher');
const { Storage } = require('./storage');
const { makeLogger } = require('./log');
const { makeRequestListener } = require('./http');
const { Session, login } = require('./session');
const { Lobby, registerLobby } = require('./lobby');
const { Bonuses, registerBonuses } = require('./bonuses');
const { registerSocial } = require('./social');
const { prepareTableVideo } = require('./video');

class GameServer {
  constructor(settings) {
    this.settings = settings;
    this.log = makeLogger(settings.log !== false);
    this.cipher = settings.IS_DEV_MODE === true ? null : new Cipher(settings.encKey, settings.encIv);
    this.storage = new Storage(settings.dbPath);
    this.tableVideo = prepareTableVideo(settings, this.log);
    this.sessions = new Map(); // player id -> the connection signed in as that player
    this.handlers = new Map();
    this.lobby = new Lobby(this);
    this.bonuses = new Bonuses(this);
    this.fixedHands = null; // tests may deal known hands: (table) => {si: [cards]}
    this.handle('GAME_LOGIN', login);
    registerLobby(this);
    registerBonuses(this);
    registerSocial(this);

    this.httpServer = http.createServer(makeRequestListener(this));
    // Engine.IO heartbeat: socket.io's own defaults unless the settings shorten them (e2e tests).
    this.io = new SocketServer(this.httpServer, {
      serveClient: false,
      cors: { origin: false },
      pingInterval: Math.round((this.settings.pingIntervalSeconds ?? 25) * 1000),
      pingTimeout: Math.round((this.settings.pingTimeoutSeconds ?? 20) * 1000),
    });
    this.io.on('connection', (socket) => this.connected(socket));
  }

  handle(en, fn) {
    this.handlers.set(en, fn);
  }

  connected(socket) {
    const session = new Session(this, socket);
    socket.on('hb', () => socket.emit('hb', {}));
    socket.on('req', (arg) => session.handleRequest(arg));
    socket.on('disconnect', () => this.unbind(session));
  }

  // The event argument of "res": in clear {data: envelope}, enciphered {data: cipher({data: envelope})}.
  wrap(envelope) {
    if (!this.cipher) return { data: envelope };
    return { data: this.cipher.encrypt(JSON.stringify({ data: envelope })) };
  }

  // A connection stops speaking for its player: signed out elsewhere, or gone.
  unbind(session) {
    const playerId = session.playerId;
    session.playerId = null;
    session.token = null;
    if (!playerId || this.sessions.get(playerId) !== session) return;
    this.sessions.delete(playerId);
    const table = this.lobby.tableOf(playerId);
    if (table) table.disconnected(playerId);
  }

  sendToPlayer(playerId, en, data, extra) {
    const session = this.sessions.get(playerId);
    if (session) session.send(en, data, extra);
  }

  balanceChanged(playerId, chips) {
    this.sendToPlayer(playerId, 'UC', { chips });
  }

  get port() {
    const address = this.httpServer.address();
    return address ? address.port : this.settings.port;
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.httpServer.once('error', reject);
      this.httpServer.listen(this.settings.port, this.settings.host, () => {
        this.httpServer.off('error', reject);
        this.log('listening on', `${this.settings.host}:${this.port}`, this.cipher ? 'enciphered' : 'in clear');
        resolve(this);
      });
    });
  }

  close() {
    this.lobby.close();
    return new Promise((resolve) => {
      this.io.close(() => {
        this.storage.close();
        resolve();
      });
    });
  }
}

async function startServer(overrides = {}, env = process.env) {
  const server = new GameServer(loadSettings(overrides, env));
  return server.listen();
}

module.exports = { GameServer, startServer };
