#!/usr/bin/env node
'use strict';
// A comparison bot on the npm socket.io-client: signs in as a guest, asks for a public table,
// plays a legal card on each of its turns (follows the led suit when it can) and leaves after N
// games. Used by the benchmarks beside the headless client doing the same work.
// Usage: node node_bot.js --url http://127.0.0.1:PORT [--games N] [--seats 4|5] [--stake S]
//                         [--count K] [--think MS] [--stats FILE] [--timeout S] [--ca PEM]
// Exit 0 when every bot finished its games; the stats file holds round trips (ms from emitting
// "throwCard" to receiving the server's "throwCard" for that seat), answer times (ms from our
// turn's "UTS" received to its "throwCard" emitted) and event-loop lag.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { io } = require('socket.io-client');
const { Cipher } = require('../../devserver/src/cipher');

const args = process.argv.slice(2);
const opt = (name, def) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : def;
};
const url = opt('url', 'http://127.0.0.1:7456');
const games = Number(opt('games', 1));
const seats = Number(opt('seats', 4));
const stake = Number(opt('stake', 0));
const count = Number(opt('count', 1));
const think = Number(opt('think', 0));
const statsFile = opt('stats', '');
const timeout = Number(opt('timeout', 0));
// An https:// address with the authority that signed the server's certificate: wss://, as the
// game speaks it.
const ca = opt('ca', '');

const build = JSON.parse(fs.readFileSync(path.join(__dirname, '../../assets/settings/build.json'), 'utf8'));
const cipher = new Cipher(build.EncKeyString, build.EncIvString);

const rtts = [];
const answers = [];
let finished = 0;
// When each event name was first received, and refusals, for a bot that never got to play.
const firstSeen = {};
const refusals = [];
let failed = 0;

function suit(card) {
  return card.split('-')[0];
}
function value(card) {
  return Number(card.split('-')[1]);
}

function startBot(index) {
  return new Promise((resolve) => {
    const deviceId = `nodebot-${process.pid}-${index}-${crypto.randomBytes(4).toString('hex')}`;
    const socket = io(url, { transports: ['websocket'], reconnection: true, ...(ca ? { ca: fs.readFileSync(ca) } : {}) });
    let token = '';
    let myId = '';
    let mySi = -1;
    let hand = [];
    let led = null;
    let played = 0;
    let sentAt = -1;
    let turnAt = -1;
    let done = false;
    let ladder = null;
    const send = (en, data) => {
      const envelope = { en, did: deviceId, token, data };
      socket.emit('req', { data: cipher.encrypt(JSON.stringify(envelope)) });
    };
    const finish = (ok) => {
      if (done) return;
      done = true;
      if (ok) finished += 1;
      else failed += 1;
      socket.close();
      resolve();
    };
    const pickTable = () => {
      const bv = stake || (ladder ? ladder[0] : 100);
      send('selectTableAndJoin', { bv, ms: seats, _ip: 1, gameType: 'normal' });
    };
    const play = () => {
      const follow = led ? hand.filter((c) => suit(c) === led) : [];
      const choices = follow.length ? follow : hand;
      if (!choices.length) return;
      const card = choices.reduce((a, b) => (value(a) <= value(b) ? a : b));
      const go = () => {
        sentAt = performance.now();
        if (turnAt >= 0) answers.push(sentAt - turnAt);
        turnAt = -1;
        send('throwCard', { card });
      };
      if (think > 0) setTimeout(go, think);
      else go();
    };
    socket.on('connect', () => {
      if (!('connect' in firstSeen)) firstSeen.connect = performance.now() / 1000;
      send('GAME_LOGIN', {
        un: 'Guest', ue: 'EN', ult: 'guest', det: 'Android', DeviceId: deviceId, SerialNumber: deviceId,
        av: '1.0.0', iv: '1.0.0', firebaseTokenId: '',
      });
    });
    socket.on('res', (arg) => {
      let envelope;
      try {
        envelope = JSON.parse(cipher.decrypt(arg.data)).data;
      } catch (e) {
        return;
      }
      const d = envelope.data || {};
      if (!(envelope.en in firstSeen)) firstSeen[envelope.en] = performance.now() / 1000;
      if (envelope.status !== 'success') {
        if (refusals.length < 10) refusals.push(`${envelope.en}: ${envelope.message || envelope.status}`);
        if (envelope.en === 'throwCard') sentAt = -1;
        return;
      }
      switch (envelope.en) {
        case 'GAME_LOGIN':
          token = envelope.token || '';
          myId = d._id;
          if (d.tbid) send('RJT', { _id: myId, tbid: d.tbid });
          else pickTable();
          break;
        case 'GT':
          if (seatedWall < 0) seatedWall = performance.now() / 1000, seatedCpu = cpuSeconds();
          for (const p of d.pi || []) if (p._id === myId) mySi = p.si;
          for (const p of d.pi || []) if (p._id === myId && Array.isArray(p.cards) && d.tst) hand = p.cards.slice();
          break;
        case 'SDC':
          for (const e of d.s || []) if (e.si === mySi) hand = e.cards.slice();
          led = null;
          break;
        case 'UTS':
          turnAt = d.nt === mySi ? performance.now() : -1;
          if (d.nt === mySi) play();
          break;
        case 'throwCard':
          if (!led) led = suit(d.card);
          if (d.si === mySi) {
            hand = hand.filter((c) => c !== d.card);
            if (sentAt >= 0) rtts.push(performance.now() - sentAt);
            sentAt = -1;
          }
          break;
        case 'handWon':
          led = null;
          break;
        case 'setCards':
          if (d.si === mySi) hand = d.cards.slice();
          led = null;
          break;
        case 'userWinner':
          played += 1;
          led = null;
          if (played >= games) send('leaveTable', {});
          break;
        case 'leaveTable':
          if (d.uid === myId) finish(true);
          break;
        default:
          break;
      }
    });
    // The ladder of the configuration object decides the default stake.
    fetch(`${url}/config`).then((r) => r.json()).then((c) => (ladder = c.PRIVATE_WAGER)).catch(() => {});
  });
}

// Event-loop lag: how late a 16 ms timer fires, the Node bots' "frame loop on time".
const lags = [];
let last = performance.now();
const lagTimer = setInterval(() => {
  const now = performance.now();
  lags.push(now - last - 16);
  last = now;
}, 16);

function percentile(v, p) {
  if (!v.length) return 0;
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.round(p * (s.length - 1)))];
}

// From the first table on, for the processor time of play without the start-up.
let seatedWall = -1;
let seatedCpu = -1;
function cpuSeconds() {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1e6;
}

function writeStats() {
  const stats = {
    bots: count, finished, failed, rttMs: rtts, answerMs: answers,
    rttMedianMs: percentile(rtts, 0.5), rttP99Ms: percentile(rtts, 0.99),
    lagP99Ms: percentile(lags, 0.99), lagMaxMs: Math.max(0, ...lags),
    lateTicks: lags.filter((l) => l > 16.7).length, ticks: lags.length,
    peakRssKiB: Math.round(process.resourceUsage().maxRSS),
    cpuSeconds: cpuSeconds(),
    wallSeconds: performance.now() / 1000,
    seatedSeconds: seatedWall, seatedCpuSeconds: seatedCpu,
    firstSeen, refusals,
  };
  if (statsFile) fs.writeFileSync(statsFile, JSON.stringify(stats, null, 1));
  process.stdout.write(`node_bot done bots=${count} finished=${finished} rtt-median-ms=${stats.rttMedianMs.toFixed(2)} rtt-p99-ms=${stats.rttP99Ms.toFixed(2)}\n`);
}

const all = Array.from({ length: count }, (_, i) => startBot(i));
// The figures are written however the run ends: all games done, out of time, or stopped.
if (timeout > 0) setTimeout(() => {
  writeStats();
  process.stderr.write(`node_bot: timed out with ${finished} of ${count} bots done\n`);
  process.exit(1);
}, timeout * 1000);
process.on('SIGTERM', () => {
  writeStats();
  process.exit(1);
});
Promise.all(all).then(() => {
  clearInterval(lagTimer);
  writeStats();
  process.exit(failed ? 1 : 0);
});
