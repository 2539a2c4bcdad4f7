'use strict';
// The test identity provider for the three provider sign-ins: OAuth 2.0 authorisation code with
// PKCE (S256 only) to a loopback redirect, an account chooser page with a cancel button, a token
// endpoint, the Facebook-style "me" profile, an OpenID Connect userinfo and RS256-signed ID tokens.
// The game's login asks it whether an identity is one it issued.
//
// Decisions:
// - Codes live 60 s and are spent on first use; a replayed code is refused and revokes what the
//   first exchange issued (RFC 6749 4.1.2).
// - Redirects go only to http://127.0.0.1 or http://[::1] on any port (RFC 8252 7.3).
// - The signing key is made at start; ID tokens outlive no server run, the accounts they bound do.
const crypto = require('crypto');
const { URL } = require('url');

const kProviders = ['fb', 'google', 'apple'];
const kCodeSeconds = 60;
const kTokenSeconds = 3600;
const kIdTokenSeconds = 600;

// The chooser's accounts; the second Facebook account shares no e-mail address.
const kAccounts = {
  fb: [
    { sub: 'fb-1001', name: 'Asha Fb', email: 'asha.fb@example.test' },
    { sub: 'fb-1002', name: 'Ravi Fb' },
  ],
  google: [
    { sub: 'g-2001', name: 'Meera Google', email: 'meera@example.test', picture: 'https://example.test/meera.png' },
    { sub: 'g-2002', name: 'Dev Google', email: 'dev@example.test', picture: '/pictures/dev.png' },
  ],
  apple: [{ sub: 'a-3001.apple', name: 'Kiran Apple', email: 'kiran@privaterelay.example.test' }],
};

const b64url = (buf) => Buffer.from(buf).toString('base64url');
const escapeHtml = (s) =>
  String(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

function isLoopbackRedirect(uri) {
  let u;
  try {
    u = new URL(uri);
  } catch {
    return false;
  }
  return u.protocol === 'http:' && (u.hostname === '127.0.0.1' || u.hostname === '[::1]') && u.port !== '' && !u.hash;
}

function withQuery(uri, params) {
  const u = new URL(uri);
  for (const [k, v] of Object.entries(params)) u.searchParams.set(k, v);
  return u.toString();
}

class IdentityProvider {
  // clientIds: {fb, google, apple}; issuerBase: e.g. "http://127.0.0.1:7456/oauth".
  constructor({ clientIds, log }) {
    this.clientIds = clientIds;
    this.log = log || (() => {});
    this.issuerBase = '';
    this.codes = new Map(); // code -> grant
    this.accessTokens = new Map(); // token -> {provider, account, expires}
    const { privateKey, publicKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
    this.privateKey = privateKey;
    this.publicKey = publicKey;
    this.kid = b64url(crypto.randomBytes(8));
  }

  issuer(provider) {
    return `${this.issuerBase}/${provider}`;
  }

  account(provider, sub) {
    return (kAccounts[provider] || []).find((a) => a.sub === sub) || null;
  }

  signIdToken(provider, account, { now = Date.now(), aud = this.clientIds[provider], lifetime = kIdTokenSeconds } = {}) {
    const header = { alg: 'RS256', typ: 'JWT', kid: this.kid };
    const iat = Math.floor(now / 1000);
    const claims = { iss: this.issuer(provider), aud, sub: account.sub, iat, exp: iat + lifetime, name: account.name };
    if (account.email) claims.email = account.email;
    if (account.picture) claims.picture = account.picture;
    const input = `${b64url(JSON.stringify(header))}.${b64url(JSON.stringify(claims))}`;
    const signature = crypto.sign('RSA-SHA256', Buffer.from(input), this.privateKey);
    return `${input}.${b64url(signature)}`;
  }

  // The claims of an ID token this provider signed for that client, unexpired; else null with why.
  verifyIdToken(provider, token, now = Date.now()) {
    const parts = typeof token === 'string' ? token.split('.') : [];
    if (parts.length !== 3) return { error: 'malformed' };
    let header, claims;
    try {
      header = JSON.parse(Buffer.from(parts[0], 'base64url').toString('utf8'));
      claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    } catch {
      return { error: 'malformed' };
    }
    if (header.alg !== 'RS256') return { error: 'algorithm' };
    const ok = crypto.verify('RSA-SHA256', Buffer.from(`${parts[0]}.${parts[1]}`), this.publicKey, Buffer.from(parts[2], 'base64url'));
    if (!ok) return { error: 'signature' };
    if (claims.iss !== this.issuer(provider)) return { error: 'issuer' };
    if (claims.aud !== this.clientIds[provider]) return { error: 'audience' };
    if (typeof claims.exp !== 'number' || claims.exp * 1000 <= now) return { error: 'expired' };
    return { claims };
  }

  // The account behind a live access token of that provider, or null.
  accountOfAccessToken(provider, token, now = Date.now()) {
    const t = typeof token === 'string' ? this.accessTokens.get(token) : undefined;
    if (!t || t.provider !== provider || t.expires <= now) return null;
    return t.account;
  }

  // ---- HTTP ------------------------------------------------------------------------------------

  // Handles /oauth/... requests; false for any other path.
  handle(req, res, urlPath) {
    const m = /^\/oauth\/(fb|google|apple)\/(authorize|token|me|userinfo|revoke)$/.exec(urlPath);
    if (!m) return false;
    const [, provider, endpoint] = m;
    const url = new URL(req.url, 'http://localhost');
    if (endpoint === 'authorize' && req.method === 'GET') return this.authorizePage(provider, url.searchParams, res), true;
    if (endpoint === 'authorize' && req.method === 'POST') return readForm(req, res, (f) => this.decide(provider, f, res)), true;
    if (endpoint === 'token' && req.method === 'POST') return readForm(req, res, (f) => this.token(provider, f, res)), true;
    if (endpoint === 'revoke' && req.method === 'POST') return readForm(req, res, (f) => this.revoke(provider, f, res)), true;
    if ((endpoint === 'me' && provider === 'fb') || (endpoint === 'userinfo' && provider !== 'fb')) {
      if (req.method !== 'GET') return sendJson(res, 405, { error: 'method not allowed' }), true;
      return this.profile(provider, req, url.searchParams, res), true;
    }
    sendJson(res, 404, { error: 'not found' });
    return true;
  }

  // Checks an authorisation request; the error text, or null when it is sound.
  requestError(provider, p) {
    if (p.get('response_type') !== 'code') return 'unsupported_response_type';
    if (p.get('client_id') !== this.clientIds[provider]) return 'unauthorized_client';
    if (!isLoopbackRedirect(p.get('redirect_uri') || '')) return 'invalid_redirect_uri';
    if (p.get('code_challenge_method') !== 'S256' || !/^[A-Za-z0-9_-]{43}$/.test(p.get('code_challenge') || '')) return 'invalid_request';
    if (!p.get('state')) return 'invalid_request';
    return null;
  }

  authorizePage(provider, p, res) {
    const error = this.requestError(provider, p);
    if (error) return sendHtml(res, 400, `<h1>Sign-in refused</h1><p>${escapeHtml(error)}</p>`);
    const hidden = ['client_id', 'redirect_uri', 'state', 'code_challenge', 'code_challenge_method', 'scope']
      .map((k) => `<input type="hidden" name="${k}" value="${escapeHtml(p.get(k) || '')}">`)
      .join('\n');
    const choices = kAccounts[provider]
      .map((a, i) => `<label><input type="radio" name="account" value="${escapeHtml(a.sub)}"${i === 0 ? ' checked' : ''}> ${escapeHtml(a.name)}</label><br>`)
      .join('\n');
    sendHtml(
      res,
      200,
      `<!doctype html><html><head><meta charset="utf-8"><title>Sign in</title></head><body>
<h1>Choose an account</h1>
<form method="post" action="/oauth/${provider}/authorize">
${hidden}
${choices}
<button type="submit" name="decision" value="allow">Continue</button>
<button type="submit" name="decision" value="cancel">cancel</button>
</form></body></html>`,
    );
  }

  decide(provider, f, res) {
    const error = this.requestError(provider, new URLSearchParams({ response_type: 'code', ...f }));
    if (error) return sendHtml(res, 400, `<h1>Sign-in refused</h1><p>${escapeHtml(error)}</p>`);
    const back = (params) => {
      res.writeHead(302, { Location: withQuery(f.redirect_uri, { ...params, state: f.state }), 'Content-Length': 0 });
      res.end();
    };
    const account = this.account(provider, f.account);
    if (f.decision !== 'allow' || !account) return back({ error: 'access_denied' });
    const code = b64url(crypto.randomBytes(24));
    this.codes.set(code, {
      provider,
      clientId: f.client_id,
      redirectUri: f.redirect_uri,
      challenge: f.code_challenge,
      account,
      expires: Date.now() + kCodeSeconds * 1000,
      used: false,
      issued: [],
    });
    this.log('identity', provider, 'code issued for', account.sub);
    back({ code });
  }

  token(provider, f, res) {
    const grant = this.codes.get(f.code || '');
    const refuse = (why) => {
      this.log('identity', provider, 'token refused:', why);
      sendJson(res, 400, { error: 'invalid_grant', error_description: why });
    };
    if (f.grant_type !== 'authorization_code') return sendJson(res, 400, { error: 'unsupported_grant_type' });
    if (!grant || grant.provider !== provider) return refuse('unknown code');
    if (grant.used) {
      for (const t of grant.issued) this.accessTokens.delete(t);
      return refuse('code replayed');
    }
    grant.used = true;
    if (grant.expires <= Date.now()) return refuse('code expired');
    if (f.client_id !== grant.clientId || f.redirect_uri !== grant.redirectUri) return refuse('client or redirect differs');
    const verifier = f.code_verifier || '';
    if (!/^[A-Za-z0-9._~-]{43,128}$/.test(verifier)) return refuse('verifier malformed');
    const challenge = b64url(crypto.createHash('sha256').update(verifier).digest());
    if (challenge !== grant.challenge) return refuse('verifier does not match');
    const accessToken = b64url(crypto.randomBytes(32));
    this.accessTokens.set(accessToken, { provider, account: grant.account, expires: Date.now() + kTokenSeconds * 1000 });
    grant.issued.push(accessToken);
    const body = { access_token: accessToken, token_type: 'Bearer', expires_in: kTokenSeconds };
    if (provider !== 'fb') body.id_token = this.signIdToken(provider, grant.account);
    this.log('identity', provider, 'tokens issued for', grant.account.sub);
    sendJson(res, 200, body);
  }

  revoke(provider, f, res) {
    const t = this.accessTokens.get(f.token || '');
    if (t && t.provider === provider) this.accessTokens.delete(f.token);
    sendJson(res, 200, {});
  }

  profile(provider, req, p, res) {
    const auth = req.headers.authorization || '';
    const token = auth.startsWith('Bearer ') ? auth.slice(7) : p.get('access_token');
    const account = this.accountOfAccessToken(provider, token);
    if (!account) return sendJson(res, 401, { error: 'invalid_token' });
    if (provider === 'fb') {
      const fields = (p.get('fields') || 'id,name').split(',');
      const out = {};
      if (fields.includes('id')) out.id = account.sub;
      if (fields.includes('name')) out.name = account.name;
      if (fields.includes('email') && account.email) out.email = account.email;
      return sendJson(res, 200, out);
    }
    const out = { sub: account.sub, name: account.name };
    if (account.email) out.email = account.email;
    if (account.picture) out.picture = account.picture;
    sendJson(res, 200, out);
  }
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text), 'Cache-Control': 'no-store' });
  res.end(text);
}

function sendHtml(res, status, html) {
  res.writeHead(status, { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': Buffer.byteLength(html), 'Cache-Control': 'no-store' });
  res.end(html);
}

// A small urlencoded form body (16 KB at most), as a plain object of its first values.
function readForm(req, res, done) {
  let body = '';
  let tooBig = false;
  req.setEncoding('utf8');
  req.on('data', (chunk) => {
    body += chunk;
    if (body.length > 16384) tooBig = true;
  });
  req.on('end', () => {
    if (tooBig) return sendJson(res, 413, { error: 'too large' });
    const out = {};
    for (const [k, v] of new URLSearchParams(body)) if (!(k in out)) out[k] = v;
    done(out);
  });
}

module.exports = { IdentityProvider, kProviders, kAccounts, isLoopbackRedirect };
