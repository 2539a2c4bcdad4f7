'use strict';
// Records the server events of whole games against the local server (with short timers), for the
// screenshot scenes: node tests/render/scenes/record.js [repository root]
// (RECORD=social: social.json only.) Writes game4.json, game5.json, private.json and social.json next to this file (every envelope the player
// received, in order) and config.json (the configuration object).
const fs = require('fs');
const path = require('path');

const root = path.resolve(process.argv[2] || path.join(__dirname, '../../..'));
const { startTestServer, signedIn, autoPlay } = require(path.join(root, 'devserver/test/helpers'));

async function record(ms) {
  const server = await startTestServer({ turnTimeSeconds: 5 });
  try {
    const p = await signedIn(server);
    autoPlay(p);
    // The login answer comes first; the helper consumed it, so keep it from the recorded list.
    const gt = await p.request('selectTableAndJoin', { bv: 100, _ip: 1, gameType: 'normal', ms }, 'GT');
    await p.waitFor('userWinner', () => true, { timeout: 30000, since: p.events.indexOf(gt) });
    return { playerId: p.playerId, token: p.token, events: p.events };
  } finally {
    server.close();
  }
}

// A private table and a refused join: the private-table screen and the server's error alert.
async function recordPrivate() {
  const server = await startTestServer();
  try {
    const p = await signedIn(server);
    await p.request('createPrivateTable', { bv: 100, _ip: 1, gameType: 'normal', ms: 4 }, 'GT');
    const other = await signedIn(server);
    await other.request('joinPrivateTable', { code: '000000' });
    const rec = { playerId: p.playerId, token: p.token, events: p.events, refused: other.events.at(-1) };
    p.close();
    other.close();
    return rec;
  } finally {
    server.close();
  }
}

// The social screens: a player with buddies (some online), requests waiting, the two leaderboards,
// a buddy request and a table invitation arriving, and a winner notification.
async function recordSocial() {
  const server = await startTestServer({ winnerNotificationChips: 1 });
  const names = ['Meera', 'Ravi Kumar', 'Simran', 'Arjun', 'Priya', 'Harpreet', 'Vikram', 'Anjali', 'Gurdeep', 'Kavya'];
  const open = [];
  try {
    const p = await signedIn(server);
    await p.request('UMP', { un: 'Asha' });
    for (const [i, name] of names.entries()) {
      const b = await signedIn(server);
      open.push(b);
      await b.request('UMP', { un: name });
      server.storage.db.prepare('UPDATE players SET chips = ?, games_played = ?, games_won = ? WHERE id = ?')
        .run(250000 - i * 21000, 20 + i, 17 - i, b.playerId);
      if (i < 7) {
        await p.request('addBuddy', { BuId: b.playerId });
        await b.request('handelBuddyReq', { accepted: 1, s: 'asked', _id: p.playerId });
      } else {
        await b.request('addBuddy', { BuId: p.playerId });
      }
    }
    for (const b of open.slice(3, 7)) b.close();  // four buddies go offline
    await new Promise((r) => setTimeout(r, 100));
    const start = p.events.length;
    await p.request('buddyList');
    await p.request('buddyNotification');
    await p.request('leaderBoard');
    await p.request('leaderBoardWinRatio');
    const inviter = open[0];
    await inviter.request('createPrivateTable', { bv: 2500, _ip: 1, gameType: 'normal', ms: 4 }, 'GT');
    await inviter.request('inviteWatchingModeUser', { inviteUser: ['Asha'] });
    await p.waitFor('inviteWatchingModeUser', () => true, { since: start });
    const stranger = await signedIn(server);
    open.push(stranger);
    await stranger.request('UMP', { un: 'Deepak' });
    await stranger.request('addBuddy', { BuId: p.playerId });
    await p.waitFor('addBuddyReq', () => true, { since: start });
    server.winners.gameWon(server.storage.get(open[1].playerId), 48000);
    await p.waitFor('winnerNotification', () => true, { since: start });
    const login = p.events.find((e) => e.en === 'GAME_LOGIN');
    return { playerId: p.playerId, token: p.token, events: [login, ...p.events.slice(start)] };
  } finally {
    open.forEach((b) => b.close());
    server.close();
  }
}

// The configuration object the server hands out at start.
async function recordConfig() {
  const server = await startTestServer({ NRT: 10 });  // the seconds to the next game, as played
  try {
    const res = await fetch(`http://127.0.0.1:${server.port}/config`);
    return await res.json();
  } finally {
    server.close();
  }
}

(async () => {
  if (process.env.RECORD === 'social') {
    fs.writeFileSync(path.join(__dirname, 'social.json'), JSON.stringify(await recordSocial(), null, 1) + '\n');
    process.exit(0);
  }
  fs.writeFileSync(path.join(__dirname, 'config.json'), JSON.stringify(await recordConfig(), null, 1) + '\n');
  const priv = await recordPrivate();
  fs.writeFileSync(path.join(__dirname, 'private.json'), JSON.stringify(priv, null, 1) + '\n');
  fs.writeFileSync(path.join(__dirname, 'social.json'), JSON.stringify(await recordSocial(), null, 1) + '\n');
  for (const ms of [4, 5]) {
    const rec = await record(ms);
    const out = path.join(__dirname, `game${ms}.json`);
    fs.writeFileSync(out, JSON.stringify(rec, null, 1) + '\n');
    console.log(`${out}: ${rec.events.length} events`);
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
