'use strict';
// Builds the whole server: storage, HTTP, Socket.IO, sessions and the request handlers.
const http = require('http');
const https = require('https');
const { Server: SocketServer } = require('socket.io');
const { loadSettings } = require('./settings');
const { Cipher } = require('./cipher');
const { Storage } = require('./storage');
const { makeLogger } = require('./log');
const { makeRequestListener } = require('./http');
const { Uploads } = require('./uploads');
const { localCertificates } = require('./tls');
const { Session, login } = require('./session');
const { Lobby, registerLobby } = require('./lobby');
const { Bonuses, registerBonuses } = require('./bonuses');
const { registerSocial } = require('./social');
const { IdentityProvider } = require('./identity');
const { prepareTableVideo } = require('./video');
const { Services } = require('./services');
const { Winners } = require('./winners');
const { Economy, registerEconomy } = require('./economy');
const { Adverts } = require('./adverts');

class GameServer {
  constructor(settings) {
    this.settings = settings;
    this.log = makeLogger(settings.log !== false);
    this.cipher = settings.IS_DEV_MODE === true ? null : new Cipher(settings.encKey, settings.encIv);
    this.storage = new Storage(settings.dbPath);
    this.tableVideo = prepareTableVideo(settings, this.log);
    this.sessions = new Map(); // player id -> the connection signed in as that player
    this.handlers = new Map();
    this.uploads = new Uploads(this);
    this.lobby = new Lobby(this);
    this.bonuses = new Bonuses(this);
    this.economy = new Economy(this);
    this.adverts = new Adverts(this);
    this.services = new Services(this);
    this.winners = new Winners(this);
    this.fixedHands = null; // tests may deal known hands: (table) => {si: [cards]}
    this.identity = new IdentityProvider({ clientIds: settings.clientIds, log: this.log });
    this.handle('GAME_LOGIN', login);
    registerLobby(this);
    registerBonuses(this);
    registerSocial(this);
    registerEconomy(this);

    const listener = makeRequestListener(this);
    this.httpServer = http.createServer(listener);
    // The same server with TLS on a second port, with a certificate of the local authority.
    this.tls = settings.tlsPort === null || settings.tlsPort === undefined || settings.tlsPort < 0
      ? null
      : localCertificates(settings.tlsDir, [settings.host, settings.publicHost]);
    this.httpsServer = this.tls ? https.createServer({ cert: this.tls.cert, key: this.tls.key }, listener) : null;
    // Engine.IO heartbeat: socket.io's own defaults unless the settings shorten them (e2e tests).
    const options = {
      serveClient: false,
      cors: { origin: false },
      pingInterval: Math.round((this.settings.pingIntervalSeconds ?? 25) * 1000),
      pingTimeout: Math.round((this.settings.pingTimeoutSeconds ?? 20) * 1000),
    };
    // Requests reach players through their sessions, never through rooms, so two Socket.IO
    // servers (clear and TLS) share one game.
    this.ios = [this.httpServer, this.httpsServer].filter(Boolean).map((srv) => {
      const io = new SocketServer(srv, options);
      io.on('connection', (socket) => this.connected(socket));
      return io;
    });
    this.io = this.ios[0];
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
    const watched = this.lobby.watchOf(playerId);
    if (watched) watched.removeSpectator(playerId, { notify: false });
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

  get tlsPort() {
    const address = this.httpsServer && this.httpsServer.address();
    return address ? address.port : this.settings.tlsPort;
  }

  listen() {
    const open = (srv, port) =>
      new Promise((resolve, reject) => {
        srv.once('error', reject);
        srv.listen(port, this.settings.host, () => {
          srv.off('error', reject);
          resolve();
        });
      });
    return (async () => {
      await open(this.httpServer, this.settings.port);
      // The ID tokens name this issuer; the login checks it (whichever port the client used).
      this.identity.issuerBase = `http://${this.settings.publicHost}:${this.port}/oauth`;
      if (this.httpsServer) {
        await open(this.httpsServer, this.settings.tlsPort);
        this.log('listening with TLS on', `${this.settings.host}:${this.tlsPort}`, 'authority', this.tls.caFile);
      }
      this.log('listening on', `${this.settings.host}:${this.port}`, this.cipher ? 'enciphered' : 'in clear');
      return this;
    })();
  }

  close() {
    this.lobby.close();
    this.uploads.close();
    this.services.close();
    return Promise.all(this.ios.map((io) => new Promise((resolve) => io.close(resolve)))).then(() => {
      this.storage.close();
    });
  }
}

async function startServer(overrides = {}, env = process.env) {
  const server = new GameServer(loadSettings(overrides, env));
  return server.listen();
}

module.exports = { GameServer, startServer };
