#!/usr/bin/env node
'use strict';
// A Socket.IO relay between the client and the local server that records the server's events and,
// on command, sends the client mutated copies of them: wrong types, missing keys, huge arrays,
// unknown seats, deep nesting, undecodable cipher text, broken envelopes, unknown event names.
// Everything else is relayed unchanged, so the game goes on around the hostile traffic.
//
// Usage: node hostile_replay.js LISTEN_PORT UPSTREAM_PORT   (LISTEN_PORT 0: any free port)
// Serves /config (the upstream's, pointing back here), /ping and Socket.IO. Commands on standard
// input: "burst" sends one round of every mutation of every recorded event; "storm SECONDS" keeps
// sending rounds for that long. Prints "relay listening on 127.0.0.1:<port>" and a line per round.
const fs = require('fs');
const http = require('http');
const path = require('path');
const readline = require('readline');
const { Server } = require('socket.io');
const { io: connectUpstream } = require('socket.io-client');
const { Cipher } = require('../../devserver/src/cipher');

const listenPort = Number(process.argv[2] || 0);
const upstreamPort = Number(process.argv[3]);
if (!Number.isInteger(upstreamPort) || upstreamPort <= 0) {
  process.stderr.write('usage: hostile_replay.js LISTEN_PORT UPSTREAM_PORT\n');
  process.exit(64);
}
const build = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/settings/build.json'), 'utf8'));
const cipher = new Cipher(build.EncKeyString, build.EncIvString);

// Events whose valid-looking forgeries change the session or end a game by design (a forged login
// answer replaces the token): those get only envelope-level breakage, never field mutations.
const kSessionEvents = new Set(['GAME_LOGIN', 'GT', 'RJT', 'userWinner', 'leaveTable', 'leaveRoom', 'multiLogin', 'userLogout']);

const recorded = new Map(); // event name -> last envelope seen
const clients = new Set();
let sent = 0;

function say(line) {
  process.stdout.write(`${line}\n`);
}

function wrap(envelope) {
  return { data: cipher.encrypt(JSON.stringify({ data: envelope })) };
}

// Deep nesting is made as text: JSON.stringify itself gives up long before the depth we send.
function deepText(levels) {
  return '{"a":'.repeat(levels) + '1' + '}'.repeat(levels);
}

function wrapText(envelopeText) {
  return { data: cipher.encrypt(`{"data":${envelopeText}}`) };
}

function otherType(v, i) {
  const pool = ['abc', 12345, -1.5e308, true, null, [], {}, [1, 'x', null], { x: 1 }, '', '"quoted"', '1e999'];
  const pick = pool[(i * 7 + 3) % pool.length];
  return typeof pick === typeof v ? pool[(i * 5 + 1) % pool.length] : pick;
}

function mapFields(value, fn) {
  if (Array.isArray(value)) return value.map((v, i) => fn(v, String(i)));
  if (value && typeof value === 'object') {
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = fn(v, k);
    return out;
  }
  return value;
}

const kSeatKeys = new Set(['si', 'nt', 'tos', 'cd', 'loser']);

function seatsUnknown(value) {
  return mapFields(value, (v, k) => {
    if (kSeatKeys.has(k)) return k === 'nt' ? 99 : -7;
    if (k === 'winners' || k === 's') return [99, -3, 4096];
    if (v && typeof v === 'object') return seatsUnknown(v);
    return v;
  });
}

function hugeArrays(value) {
  const huge = () => Array.from({ length: 60000 }, (_, i) => (i % 3 === 0 ? 'k-99' : i % 3 === 1 ? { si: i } : i));
  let any = false;
  const out = mapFields(value, (v) => {
    if (Array.isArray(v)) {
      any = true;
      return huge();
    }
    return v;
  });
  if (!any && out && typeof out === 'object') out.pi = huge();
  return out;
}

// Every mutation of one recorded envelope: [kind, "res" argument].
function mutations(en, envelope) {
  const data = envelope.data;
  const field = !kSessionEvents.has(en);
  const out = [];
  const env = (d) => ({ ...envelope, data: d });
  if (field && data && typeof data === 'object') {
    let i = 0;
    out.push(['wrong-types', wrap(env(mapFields(data, (v) => otherType(v, i++))))]);
    out.push(['missing-keys', wrap(env({}))]);
    const some = { ...data };
    for (const k of Object.keys(some).filter((_, j) => j % 2 === 0)) delete some[k];
    out.push(['missing-some-keys', wrap(env(some))]);
    out.push(['unknown-seats', wrap(env(seatsUnknown(data)))]);
    out.push(['huge-arrays', wrap(env(hugeArrays(data)))]);
    out.push(['deep-nesting-inside', wrapText(`{"en":${JSON.stringify(en)},"status":"success","data":{"x":${deepText(5000)}}}`)]);
  }
  out.push(['data-not-object', wrap({ ...envelope, data: ['not', 'an', 'object'] })]);
  out.push(['data-string', wrap({ ...envelope, data: 'garbage' })]);
  out.push(['no-data', wrap({ en, status: 'success' })]);
  out.push(['name-number', wrap({ ...envelope, en: 42 })]);
  out.push(['no-status', wrap({ en, data: {} })]);
  out.push(['error-huge-message', wrap({ en, status: 'error', message: 'x'.repeat(300000), data: {} })]);
  out.push(['deep-nesting-envelope', wrapText(deepText(20000))]);
  return out;
}

function cipherBreakage() {
  const okText = cipher.encrypt(JSON.stringify({ data: { en: 'UTS', status: 'success', data: { nt: 0 } } }));
  return [
    ['cipher-not-base64', { data: '%%% not base64 %%%' }],
    ['cipher-random-bytes', { data: Buffer.from(Array.from({ length: 64 }, (_, i) => (i * 37) & 255)).toString('base64') }],
    ['cipher-truncated', { data: okText.slice(0, okText.length - 7) }],
    ['cipher-not-json', { data: cipher.encrypt('this is not json {') }],
    ['cipher-number', { data: 12345 }],
    ['cipher-empty', { data: '' }],
    ['argument-empty-object', {}],
    ['argument-string', 'res as a string'],
    ['argument-null', null],
    ['argument-array', [1, 2, 3]],
    ['unknown-event', wrap({ en: 'noSuchEvent', status: 'success', data: { a: 1 } })],
    ['plain-envelope-while-enciphered', { data: { en: 'UTS', status: 'success', data: { nt: 0 } } }],
  ];
}

function burst() {
  const round = [...cipherBreakage()];
  for (const [en, envelope] of recorded) round.push(...mutations(en, envelope).map(([k, a]) => [`${en}:${k}`, a]));
  for (const socket of clients) for (const [, argument] of round) socket.emit('res', argument);
  sent += round.length * clients.size;
  say(`burst mutations=${round.length} clients=${clients.size} events=${[...recorded.keys()].join(',')} total=${sent}`);
}

let stormTimer = null;
function storm(seconds) {
  const end = Date.now() + seconds * 1000;
  const tick = () => {
    if (Date.now() >= end) {
      stormTimer = null;
      say('storm over');
      return;
    }
    burst();
    stormTimer = setTimeout(tick, 700);
  };
  tick();
}

const httpServer = http.createServer((req, res) => {
  if (req.url === '/config') {
    http.get({ host: '127.0.0.1', port: upstreamPort, path: '/config' }, (up) => {
      let body = '';
      up.on('data', (c) => (body += c));
      up.on('end', () => {
        const config = JSON.parse(body);
        config.port = String(httpServer.address().port);
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify(config));
      });
    }).on('error', () => {
      res.writeHead(502);
      res.end();
    });
    return;
  }
  if (req.url === '/ping') {
    res.writeHead(200);
    res.end('ok');
    return;
  }
  res.writeHead(404);
  res.end();
});

const ioServer = new Server(httpServer, { serveClient: false, pingInterval: 5000, pingTimeout: 5000 });
ioServer.on('connection', (socket) => {
  const upstream = connectUpstream(`http://127.0.0.1:${upstreamPort}`, { transports: ['websocket'], reconnection: false });
  const early = [];
  upstream.on('connect', () => {
    for (const [ev, arg] of early.splice(0)) upstream.emit(ev, arg);
  });
  clients.add(socket);
  socket.on('req', (arg) => (upstream.connected ? upstream.emit('req', arg) : early.push(['req', arg])));
  socket.on('hb', (arg) => (upstream.connected ? upstream.emit('hb', arg) : early.push(['hb', arg])));
  upstream.on('hb', (arg) => socket.emit('hb', arg));
  upstream.on('res', (arg) => {
    try {
      const envelope = JSON.parse(cipher.decrypt(arg.data)).data;
      if (envelope && typeof envelope.en === 'string' && envelope.status === 'success') recorded.set(envelope.en, envelope);
    } catch (e) {
      // Not ours to judge: relayed as it came.
    }
    socket.emit('res', arg);
  });
  upstream.on('disconnect', () => socket.disconnect(true));
  socket.on('disconnect', () => {
    clients.delete(socket);
    upstream.close();
  });
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [cmd, a] = line.trim().split(/\s+/);
  if (cmd === 'burst') burst();
  else if (cmd === 'storm') {
    if (stormTimer) clearTimeout(stormTimer);
    storm(Number(a || 10));
  } else if (cmd) say(`unknown command ${cmd}`);
});
process.stdin.on('end', () => process.exit(0));

httpServer.listen(listenPort, '127.0.0.1', () => say(`relay listening on 127.0.0.1:${httpServer.address().port}`));
