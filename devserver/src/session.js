'use strict';
// One Session per Socket.IO connection: reads "req" envelopes (deciphering them when encryption is
// on), checks the token, hands the payload to the request's handler and writes "res" envelopes.
// Sign-in ("GAME_LOGIN") lives here too, since it binds a connection to an account and a token.
const crypto = require('crypto');

const kMaxText = 200;

class RequestError extends Error {}

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function tokensEqual(a, b) {
  if (typeof a !== 'string' || typeof b !== 'string') return false;
  const x = Buffer.from(a);
  const y = Buffer.from(b);
  return x.length === y.length && crypto.timingSafeEqual(x, y);
}

class Session {
  constructor(hub, socket) {
    this.hub = hub;
    this.socket = socket;
    this.playerId = null;
    this.token = null;
    this.did = '';
  }

  send(en, data, extra = {}) {
    const envelope = { en, status: 'success', ...extra, data };
    this.socket.emit('res', this.hub.wrap(envelope));
  }

  sendError(en, message) {
    this.socket.emit('res', this.hub.wrap({ en, status: 'error', message, data: {} }));
  }

  // Returns the envelope of a "req" argument or throws RequestError.
  unwrap(arg) {
    let envelope = arg;
    if (this.hub.cipher) {
      if (!isPlainObject(arg) || typeof arg.data !== 'string') throw new RequestError('Request is not enciphered');
      let text;
      try {
        text = this.hub.cipher.decrypt(arg.data);
      } catch {
        throw new RequestError('Request does not decrypt');
      }
      try {
        envelope = JSON.parse(text);
      } catch {
        throw new RequestError('Malformed request');
      }
    } else if (typeof arg === 'string') {
      try {
        envelope = JSON.parse(arg);
      } catch {
        throw new RequestError('Malformed request');
      }
    }
    if (!isPlainObject(envelope) || typeof envelope.en !== 'string' || envelope.en === '') {
      throw new RequestError('Malformed request');
    }
    return envelope;
  }

  handleRequest(arg) {
    let envelope;
    try {
      envelope = this.unwrap(arg);
    } catch (e) {
      this.hub.log('request refused:', e.message);
      this.sendError('', e.message);
      return;
    }
    const { en } = envelope;
    const data = envelope.data === undefined ? {} : envelope.data;
    if (!isPlainObject(data)) {
      this.sendError(en, 'Malformed request');
      return;
    }
    if (en !== 'GAME_LOGIN' && (!this.token || !tokensEqual(envelope.token, this.token))) {
      this.hub.log('request refused: bad token for', en);
      this.sendError(en, 'Invalid session, please sign in again');
      return;
    }
    if (typeof envelope.did === 'string') this.did = envelope.did.slice(0, kMaxText);
    const handler = this.hub.handlers.get(en);
    if (!handler) {
      this.sendError(en, `Unknown request ${en.slice(0, 40)}`);
      return;
    }
    try {
      handler(this, data);
    } catch (e) {
      if (e instanceof RequestError) {
        this.sendError(en, e.message);
      } else {
        this.hub.log('handler failed:', en, e.stack || e.message);
        this.sendError(en, 'Server error');
      }
    }
  }
}

// Text field of a payload: a string (cut to a sane length) or the fallback.
function text(data, key, fallback = '') {
  const v = data[key];
  if (typeof v === 'string') return v.slice(0, kMaxText);
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return fallback;
}

// Text a player wrote, as it is stored and relayed: white space (tab, line breaks) becomes a space,
// other control characters and lone surrogates become U+FFFD, and the cut counts code points, so
// it never splits a pair. Runs are collapsed and the ends trimmed.
function playerText(data, key, maxCodePoints) {
  const v = data[key];
  if (typeof v !== 'string' && !(typeof v === 'number' && Number.isFinite(v))) return '';
  // A bound on the work before the cut; a pair takes two units.
  const raw = String(v).slice(0, maxCodePoints * 8);
  const clean = raw
    .replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD')
    .replace(/[\t\n\v\f\r\u2028\u2029]/g, ' ')
    .replace(/[\u0000-\u001F\u007F-\u009F]/g, '\uFFFD')
    .replace(/ {2,}/g, ' ')
    .trim();
  return Array.from(clean).slice(0, maxCodePoints).join('').trim();
}

// Integer field of a payload: a number or a string of digits; anything else throws.
function integer(data, key, fallback) {
  const v = data[key];
  if (v === undefined && fallback !== undefined) return fallback;
  const n = typeof v === 'string' && /^\s*-?\d+\s*$/.test(v) ? Number(v) : v;
  if (!Number.isSafeInteger(n)) throw new RequestError(`Malformed request: ${key}`);
  return n;
}

const kProviderKey = { guest: 'DeviceId', fb: 'fid', gmail: 'gid', apple: 'aid' };

function login(session, data) {
  const hub = session.hub;
  const kind = text(data, 'ult');
  if (!kProviderKey[kind]) throw new RequestError('Unknown sign-in kind');
  let providerId = text(data, kProviderKey[kind]);
  if (kind === 'guest' && !providerId) providerId = text(data, 'SerialNumber') || session.did;
  if (!providerId) throw new RequestError('Sign-in identity missing');
  const now = Date.now();
  const today = new Date(now).toISOString().slice(0, 10);
  const { player, isNew } = hub.storage.findOrCreate(
    {
      kind,
      providerId,
      name: kind === 'guest' ? '' : playerText(data, 'un', 40),
      email: text(data, 'ue') === 'EN' && kind === 'guest' ? '' : text(data, 'ue'),
      pp: text(data, 'pp'),
    },
    { startingChips: hub.settings.startingChips, bonusDate: hub.settings.firstLoginDailyBonus === false ? today : '', now },
  );

  if (session.playerId && session.playerId !== player.id) hub.unbind(session);
  const older = hub.sessions.get(player.id);
  if (older && older !== session) {
    older.send('multiLogin', {}, { message: 'Your account was signed in on another device.' });
    hub.unbind(older);
    hub.log('multiLogin', player.id);
  }
  session.playerId = player.id;
  session.token = crypto.randomBytes(24).toString('hex');
  hub.sessions.set(player.id, session);
  hub.services.bindToken(player.id, text(data, 'firebaseTokenId'));

  const balanceShown = player.chips;
  const bonus = hub.bonuses.dailyBonus(player, today);
  const answer = {
    _id: player.id,
    userName: player.name,
    email: player.email,
    chips: balanceShown,
    pp: player.pp,
    fid: player.fid,
    referralCode: player.referral_code,
    new: isNew,
    level: hub.bonuses.level(player).level,
    xp: hub.bonuses.level(player).xp,
    remainTimer: hub.bonuses.timerRemaining(player, now),
    avatars: JSON.parse(player.avatars),
    ult: kind,
    lang: player.lang,
  };
  if (bonus) answer.bonus = bonus;
  const table = hub.lobby.tableOf(player.id);
  if (table) answer.tbid = table.id;
  session.send('GAME_LOGIN', answer, { token: session.token });
  hub.winners.signedIn(session, now);
  hub.economy.sendChipPacks(session);
  hub.log('login', kind, player.id, isNew ? 'new' : 'known', table ? `seated at ${table.id}` : '');
}

module.exports = { Session, RequestError, login, text, playerText, integer, isPlainObject };
