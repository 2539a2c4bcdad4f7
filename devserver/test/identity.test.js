'use strict';
// The test identity provider: the chooser page driven as a browser would, PKCE, codes spent once,
// and the game's login taking only identities the provider issued.
const test = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('crypto');
const { startTestServer, Player } = require('./helpers');

const b64url = (b) => Buffer.from(b).toString('base64url');

async function form(url, fields) {
  return fetch(url, {
    method: 'POST',
    redirect: 'manual',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams(fields).toString(),
  });
}

// Runs the chooser page like a browser: reads its form and submits it with a decision; answers the
// redirect's query.
async function authorize(server, provider, { account, decision = 'allow', verifier, redirect = 'http://127.0.0.1:45678/cb' } = {}) {
  const base = `http://127.0.0.1:${server.port}`;
  const challenge = b64url(crypto.createHash('sha256').update(verifier).digest());
  const q = new URLSearchParams({
    response_type: 'code',
    client_id: server.settings.clientIds[provider],
    redirect_uri: redirect,
    state: 'st-1',
    code_challenge: challenge,
    code_challenge_method: 'S256',
    scope: 'openid',
  });
  const page = await fetch(`${base}/oauth/${provider}/authorize?${q}`);
  assert.equal(page.status, 200);
  const html = await page.text();
  const action = /<form method="post" action="([^"]+)"/.exec(html)[1];
  const fields = {};
  for (const m of html.matchAll(/<input type="hidden" name="([^"]+)" value="([^"]*)">/g)) fields[m[1]] = m[2].replace(/&amp;/g, '&');
  fields.account = account || /name="account" value="([^"]+)"/.exec(html)[1];
  fields.decision = decision;
  const answer = await form(base + action, fields);
  assert.equal(answer.status, 302);
  return new URL(answer.headers.get('location')).searchParams;
}

async function exchange(server, provider, code, verifier, redirect = 'http://127.0.0.1:45678/cb') {
  const res = await form(`http://127.0.0.1:${server.port}/oauth/${provider}/token`, {
    grant_type: 'authorization_code',
    code,
    redirect_uri: redirect,
    client_id: server.settings.clientIds[provider],
    code_verifier: verifier,
  });
  return { status: res.status, body: await res.json() };
}

test('identity provider', async (t) => {
  const server = await startTestServer();
  t.after(() => server.close());
  const players = [];
  t.afterEach(() => players.splice(0).forEach((p) => p.close()));
  const connect = async () => {
    const p = await new Player(server).connect();
    players.push(p);
    return p;
  };
  const verifier = b64url(crypto.randomBytes(32));

  await t.test('a code is exchanged once, with the verifier of its challenge only', async () => {
    const params = await authorize(server, 'google', { verifier });
    assert.equal(params.get('state'), 'st-1');
    const code = params.get('code');
    const wrong = await exchange(server, 'google', code, b64url(crypto.randomBytes(32)));
    assert.equal(wrong.status, 400);
    // The failed try spent the code: it never works again, not even with the right verifier.
    const again = await exchange(server, 'google', code, verifier);
    assert.equal(again.body.error_description, 'code replayed');

    const fresh = (await authorize(server, 'google', { verifier })).get('code');
    const ok = await exchange(server, 'google', fresh, verifier);
    assert.equal(ok.status, 200);
    assert.ok(ok.body.id_token && ok.body.access_token);
    const replay = await exchange(server, 'google', fresh, verifier);
    assert.equal(replay.status, 400);
    // The replay revoked the first exchange's access token.
    const info = await fetch(`http://127.0.0.1:${server.port}/oauth/google/userinfo`, { headers: { Authorization: `Bearer ${ok.body.access_token}` } });
    assert.equal(info.status, 401);
  });

  await t.test('cancel sends the browser back with access_denied; redirects leave only for the loopback', async () => {
    const params = await authorize(server, 'fb', { verifier, decision: 'cancel' });
    assert.equal(params.get('error'), 'access_denied');
    assert.equal(params.get('code'), null);
    const q = new URLSearchParams({ response_type: 'code', client_id: server.settings.clientIds.fb, redirect_uri: 'http://evil.example/cb', state: 's', code_challenge: 'x'.repeat(43), code_challenge_method: 'S256' });
    assert.equal((await fetch(`http://127.0.0.1:${server.port}/oauth/fb/authorize?${q}`)).status, 400);
    q.set('redirect_uri', 'http://127.0.0.1:5000/cb');
    q.set('code_challenge_method', 'plain');
    assert.equal((await fetch(`http://127.0.0.1:${server.port}/oauth/fb/authorize?${q}`)).status, 400);
  });

  await t.test('the Facebook profile answers "me" with the fields asked; an account without e-mail has none', async () => {
    for (const [account, email] of [['fb-1001', 'asha.fb@example.test'], ['fb-1002', undefined]]) {
      const code = (await authorize(server, 'fb', { verifier, account })).get('code');
      const { body } = await exchange(server, 'fb', code, verifier);
      assert.equal(body.id_token, undefined);
      const me = await (await fetch(`http://127.0.0.1:${server.port}/oauth/fb/me?fields=id,name,email&access_token=${body.access_token}`)).json();
      assert.equal(me.id, account);
      assert.equal(me.email, email);
    }
  });

  await t.test('the login takes a provider identity only with its proof, or once bound', async () => {
    const id = server.identity;
    const account = { sub: 'g-2001', name: 'Meera Google', email: 'meera@example.test' };
    const cases = [
      ['a wrong audience', id.signIdToken('google', account, { aud: 'someone-else' })],
      ['an expired token', id.signIdToken('google', account, { now: Date.now() - 3600e3 })],
      ['another provider', id.signIdToken('apple', account)],
      ['a forged signature', id.signIdToken('google', account).replace(/\.[^.]+$/, '.AAAA')],
      ['no proof for an unknown identity', undefined],
    ];
    for (const [why, idToken] of cases) {
      const p = await connect();
      const a = await p.login({ ult: 'gmail', gid: 'g-2001', un: 'Meera', idToken });
      assert.equal(a.status, 'error', why);
    }
    const p = await connect();
    const bound = await p.login({ ult: 'gmail', gid: 'g-2001', un: 'Meera', idToken: id.signIdToken('google', account) });
    assert.equal(bound.status, 'success');
    const q = await connect();
    const remembered = await q.login({ ult: 'gmail', gid: 'g-2001', un: 'Meera' });
    assert.equal(remembered.status, 'success');
    assert.equal(remembered.data._id, bound.data._id);
    // A token for one identity does not sign in another.
    const r = await connect();
    const other = await r.login({ ult: 'gmail', gid: 'g-2002', un: 'Dev', idToken: id.signIdToken('google', account) });
    assert.equal(other.status, 'error');
  });
});
