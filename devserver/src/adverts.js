'use strict';
// The desktop advert network: an interstitial creative (a picture) and a rewarded video (a short
// file), each served with a view id. A rewarded view counts as watched only when the client
// reports its end no sooner than the video lasts after it was served; "collectBonus" then
// claims it once (Bonuses.collectVideoBonus).
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { RequestError } = require('./session');

const kCreativeDir = path.resolve(__dirname, '..', 'ads');
const kCreatives = { 'interstitial.png': 'image/png', 'rewarded.webm': 'video/webm' };
// A client's clock and download add a little; a report this much early still counts.
const kSlackMs = 300;

class Adverts {
  constructor(hub) {
    this.hub = hub;
    const db = hub.storage.db;
    db.exec(`CREATE TABLE IF NOT EXISTS ad_views (
      id TEXT PRIMARY KEY,
      kind TEXT NOT NULL,
      served_at INTEGER NOT NULL,
      completed_at INTEGER NOT NULL DEFAULT 0,
      claimed_by TEXT NOT NULL DEFAULT ''
    )`);
    this.q = {
      insert: db.prepare('INSERT INTO ad_views (id, kind, served_at) VALUES (?, ?, ?)'),
      get: db.prepare('SELECT * FROM ad_views WHERE id = ?'),
      complete: db.prepare('UPDATE ad_views SET completed_at = ? WHERE id = ? AND completed_at = 0'),
      claim: db.prepare("UPDATE ad_views SET claimed_by = ? WHERE id = ? AND kind = 'rewarded' AND completed_at > 0 AND claimed_by = ''"),
    };
  }

  serve(kind) {
    const id = crypto.randomBytes(16).toString('hex');
    this.q.insert.run(id, kind, Date.now());
    if (kind === 'interstitial') return { id, image: '/ads/creative/interstitial.png' };
    const s = this.hub.settings;
    return { id, video: '/ads/creative/rewarded.webm', seconds: s.rewardedVideoSeconds, reward: s.rewardedVideoChips, type: 'chips' };
  }

  // The client saw the video to its end: true when the view exists and lasted long enough.
  complete(id) {
    const view = typeof id === 'string' ? this.q.get.get(id) : null;
    if (!view || view.kind !== 'rewarded') return false;
    const now = Date.now();
    if (now - view.served_at < this.hub.settings.rewardedVideoSeconds * 1000 - kSlackMs) return false;
    this.q.complete.run(now, id);
    return true;
  }

  // Inside the grant's transaction: throws when the view was not watched or was claimed already.
  claimView(id, playerId) {
    if (!id || this.q.claim.run(playerId, id).changes !== 1) throw new RequestError('No watched video to reward.');
  }

  // HTTP: GET /ads/interstitial, GET /ads/rewarded, POST /ads/rewarded/<id>/complete, the creatives.
  route(req, res, urlPath, sendJson) {
    if (!urlPath.startsWith('/ads/')) return false;
    const reply = (status, body) => {
      sendJson(res, status, body);
      return true;
    };
    if (req.method === 'GET' && urlPath === '/ads/interstitial') return reply(200, this.serve('interstitial'));
    if (req.method === 'GET' && urlPath === '/ads/rewarded') return reply(200, this.serve('rewarded'));
    const done = /^\/ads\/rewarded\/([0-9a-f]{32})\/complete$/.exec(urlPath);
    if (req.method === 'POST' && done) {
      req.resume();
      if (!this.complete(done[1])) return reply(409, { error: 'the video was not played to its end' });
      return reply(200, { reward: this.hub.settings.rewardedVideoChips, type: 'chips' });
    }
    const creative = /^\/ads\/creative\/([a-z]+\.[a-z]+)$/.exec(urlPath);
    if (req.method !== 'GET' || !creative || !kCreatives[creative[1]]) return reply(404, { error: 'not found' });
    const bytes = fs.readFileSync(path.join(kCreativeDir, creative[1]));
    res.writeHead(200, { 'Content-Type': kCreatives[creative[1]], 'Content-Length': bytes.length });
    res.end(bytes);
    return true;
  }
}

module.exports = { Adverts };
