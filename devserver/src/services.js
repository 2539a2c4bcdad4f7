'use strict';
// The analytics and push services the client's desktop build talks to, beside the game server.
// Analytics: batches of events posted to /analytics, stored once per (install, sequence number),
// and a small report by name and day at /analytics/report. Push: /push/register hands a device
// its registration token, /push/stream keeps a Server-Sent Events stream per token, and a message
// for a player who is not connected goes to that player's tokens (held until a stream opens).
const crypto = require('crypto');

const kMaxBodyBytes = 1 << 20;
const kMaxEventsPerBatch = 1000;
const kMaxNameLength = 100;
const kMaxParamsLength = 4096;
const kKeepAliveMs = 15000;
const kMaxPendingPerToken = 50;

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

function readBody(req, done) {
  const chunks = [];
  let size = 0;
  let failed = false;
  req.on('data', (chunk) => {
    if (failed) return;
    size += chunk.length;
    if (size > kMaxBodyBytes) {
      failed = true;
      done(new Error('too large'));
      req.resume();
      return;
    }
    chunks.push(chunk);
  });
  req.on('end', () => {
    if (failed) return;
    try {
      done(null, JSON.parse(Buffer.concat(chunks).toString('utf8')));
    } catch {
      done(new Error('not JSON'));
    }
  });
}

class Services {
  constructor(hub) {
    this.hub = hub;
    this.db = hub.storage.db;
    this.db.exec(`
      CREATE TABLE IF NOT EXISTS analytics_events (
        install TEXT NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL, params TEXT NOT NULL,
        at INTEGER NOT NULL, day TEXT NOT NULL, received INTEGER NOT NULL,
        PRIMARY KEY (install, seq)
      );
      CREATE TABLE IF NOT EXISTS analytics_dropped (install TEXT PRIMARY KEY, dropped INTEGER NOT NULL);
      CREATE TABLE IF NOT EXISTS push_tokens (
        token TEXT PRIMARY KEY, device TEXT NOT NULL UNIQUE, player TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL
      );
      CREATE TABLE IF NOT EXISTS push_pending (token TEXT NOT NULL, message TEXT NOT NULL, at INTEGER NOT NULL);
    `);
    this.q = {
      insertEvent: this.db.prepare(`INSERT OR IGNORE INTO analytics_events (install, seq, name, params, at, day, received)
        VALUES (?, ?, ?, ?, ?, ?, ?)`),
      addDropped: this.db.prepare(`INSERT INTO analytics_dropped (install, dropped) VALUES (?, ?)
        ON CONFLICT (install) DO UPDATE SET dropped = dropped + excluded.dropped`),
      report: this.db.prepare('SELECT name, day, COUNT(*) AS count FROM analytics_events GROUP BY name, day ORDER BY day, name'),
      droppedTotal: this.db.prepare('SELECT COALESCE(SUM(dropped), 0) AS n FROM analytics_dropped'),
      events: this.db.prepare('SELECT install, seq, name, params FROM analytics_events ORDER BY install, seq'),
      tokenOfDevice: this.db.prepare('SELECT token FROM push_tokens WHERE device = ?'),
      insertToken: this.db.prepare('INSERT INTO push_tokens (token, device, created) VALUES (?, ?, ?)'),
      replaceToken: this.db.prepare('UPDATE push_tokens SET token = ?, created = ? WHERE device = ?'),
      tokenRow: this.db.prepare('SELECT * FROM push_tokens WHERE token = ?'),
      bindPlayer: this.db.prepare('UPDATE push_tokens SET player = ? WHERE token = ?'),
      tokensOf: this.db.prepare('SELECT token FROM push_tokens WHERE player = ?'),
      addPending: this.db.prepare('INSERT INTO push_pending (token, message, at) VALUES (?, ?, ?)'),
      countPending: this.db.prepare('SELECT COUNT(*) AS n FROM push_pending WHERE token = ?'),
      takePending: this.db.prepare('SELECT rowid, message FROM push_pending WHERE token = ? ORDER BY rowid'),
      dropPending: this.db.prepare('DELETE FROM push_pending WHERE token = ?'),
    };
    this.storeBatch = this.db.transaction((install, dropped, events) => {
      let stored = 0;
      const received = Date.now();
      for (const e of events) {
        const day = new Date(e.at * 1000).toISOString().slice(0, 10);
        stored += this.q.insertEvent.run(install, e.seq, e.name, e.params, e.at, day, received).changes;
      }
      if (dropped > 0) this.q.addDropped.run(install, dropped);
      return stored;
    });
    this.streams = new Map(); // token -> Set of open responses
    this.refuseAnalytics = false; // tests: the endpoint answers 500 while set
    this.keepAlive = setInterval(() => this.ping(), kKeepAliveMs);
    this.keepAlive.unref();
    this.bonusNotified = new Map(); // player id -> the timer start already announced as ready
    this.bonusCheck = setInterval(() => this.checkTimerBonuses(), (hub.settings.pushCheckSeconds ?? 30) * 1000);
    this.bonusCheck.unref();
  }

  close() {
    clearInterval(this.keepAlive);
    clearInterval(this.bonusCheck);
    for (const set of this.streams.values()) for (const res of set) res.end();
    this.streams.clear();
  }

  // Returns true when the request was one of the services'.
  handleHttp(req, res, urlPath, query) {
    if (req.method === 'POST' && urlPath === '/analytics') return this.analytics(req, res), true;
    if (req.method === 'GET' && urlPath === '/analytics/report') return sendJson(res, 200, this.report()), true;
    if (req.method === 'POST' && urlPath === '/push/register') return this.register(req, res), true;
    if (this.hub.settings.testHooks === true) {
      // For end-to-end tests only: a refusing analytics endpoint, and everything it stored.
      if (req.method === 'POST' && urlPath === '/analytics/refuse') {
        this.refuseAnalytics = query.get('on') === '1';
        return sendJson(res, 200, { refusing: this.refuseAnalytics }), true;
      }
      if (req.method === 'GET' && urlPath === '/analytics/events') return sendJson(res, 200, this.events()), true;
    }
    if (req.method === 'GET' && urlPath === '/push/stream') return this.stream(req, res, query.get('token') || ''), true;
    return false;
  }

  analytics(req, res) {
    readBody(req, (err, body) => {
      if (this.refuseAnalytics) return sendJson(res, 500, { error: 'refused for a test' });
      if (err) return sendJson(res, 400, { error: err.message });
      const install = typeof body?.install === 'string' ? body.install.slice(0, 200) : '';
      const list = Array.isArray(body?.events) ? body.events : null;
      if (!install || !list || list.length > kMaxEventsPerBatch) return sendJson(res, 400, { error: 'bad batch' });
      const events = [];
      for (const e of list) {
        if (!Number.isSafeInteger(e?.seq) || typeof e.name !== 'string' || e.name.length === 0) {
          return sendJson(res, 400, { error: 'bad event' });
        }
        const params = e.params === null || e.params === undefined ? '' : JSON.stringify(e.params);
        const at = Number.isSafeInteger(e.at) ? e.at : Math.floor(Date.now() / 1000);
        events.push({ seq: e.seq, name: e.name.slice(0, kMaxNameLength), params: params.slice(0, kMaxParamsLength), at });
      }
      const dropped = Number.isSafeInteger(body.dropped) && body.dropped > 0 ? body.dropped : 0;
      sendJson(res, 200, { stored: this.storeBatch(install, dropped, events) });
    });
  }

  report() {
    return { counts: this.q.report.all(), dropped: this.q.droppedTotal.get().n };
  }

  // Every stored event in the order each install sent them (tests).
  events() {
    return this.q.events.all();
  }

  register(req, res) {
    readBody(req, (err, body) => {
      if (err) return sendJson(res, 400, { error: err.message });
      const device = typeof body?.device === 'string' ? body.device.slice(0, 200) : '';
      if (!device) return sendJson(res, 400, { error: 'a device is required' });
      const known = this.q.tokenOfDevice.get(device);
      if (known) return sendJson(res, 200, { token: known.token });
      const token = crypto.randomBytes(24).toString('base64url');
      this.q.insertToken.run(token, device, Date.now());
      sendJson(res, 200, { token });
    });
  }

  // A new token for a device, told over its open stream (the token refresh).
  rotate(token) {
    const row = this.q.tokenRow.get(token);
    if (!row) return null;
    const fresh = crypto.randomBytes(24).toString('base64url');
    this.q.replaceToken.run(fresh, Date.now(), row.device);
    const open = this.streams.get(token);
    this.streams.delete(token);
    if (open) {
      for (const res of open) res.write(`event: token\ndata: ${JSON.stringify({ token: fresh })}\n\n`);
      this.streams.set(fresh, open);
    }
    return fresh;
  }

  stream(req, res, token) {
    if (!this.q.tokenRow.get(token)) return sendJson(res, 404, { error: 'unknown token' });
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache', Connection: 'keep-alive' });
    res.write(': open\n\n');
    let set = this.streams.get(token);
    if (!set) this.streams.set(token, (set = new Set()));
    set.add(res);
    for (const row of this.q.takePending.all(token)) res.write(`event: message\ndata: ${row.message}\n\n`);
    this.q.dropPending.run(token);
    req.on('close', () => {
      for (const [t, s] of this.streams) {
        if (s.delete(res) && s.size === 0) this.streams.delete(t);
      }
    });
  }

  ping() {
    for (const set of this.streams.values()) for (const res of set) res.write(': keep-alive\n\n');
  }

  // The login request names the token of the device that signs in.
  bindToken(playerId, token) {
    if (typeof token === 'string' && token) this.q.bindPlayer.run(playerId, token);
  }

  // A message for a player who is not in the game: to every token of that player, held for the
  // next stream when none is open. Connected players get the game's own event instead.
  toPlayer(playerId, message) {
    if (this.hub.sessions.has(playerId)) return 0;
    const text = JSON.stringify(message);
    let sent = 0;
    for (const { token } of this.q.tokensOf.all(playerId)) {
      const open = this.streams.get(token);
      if (open && open.size) {
        for (const res of open) res.write(`event: message\ndata: ${text}\n\n`);
      } else if (this.q.countPending.get(token).n < kMaxPendingPerToken) {
        this.q.addPending.run(token, text, Date.now());
      }
      sent += 1;
    }
    return sent;
  }
}

// Players away from the game whose timed bonus has become ready hear of it once per bonus.
Services.prototype.checkTimerBonuses = function checkTimerBonuses() {
  const now = Date.now();
  const players = this.db.prepare("SELECT DISTINCT player FROM push_tokens WHERE player != ''").all();
  for (const { player: id } of players) {
    if (this.hub.sessions.has(id)) continue;
    const player = this.hub.storage.get(id);
    if (!player || this.bonusNotified.get(id) === player.timer_bonus_at) continue;
    if (this.hub.bonuses.timerRemaining(player, now) > 0) continue;
    this.bonusNotified.set(id, player.timer_bonus_at);
    this.toPlayer(id, { kind: 'timerBonus', title: 'Free chips', body: 'Your timed bonus is ready to collect', data: {} });
  }
};

module.exports = { Services };
