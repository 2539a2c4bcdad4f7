'use strict';
// Records what one player receives at the local server from entering a table to the first turn of
// the first game, for the table tests' replays: node tests/table/recorded/record.js
// Writes opening4.json and opening5.json next to this file (every envelope after the login answer).
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../../..');
const { startTestServer, signedIn } = require(path.join(root, 'devserver/test/helpers'));

async function record(ms) {
  const server = await startTestServer({ turnTimeSeconds: 30 });
  try {
    const p = await signedIn(server);
    const since = p.events.length;
    await p.request('selectTableAndJoin', { bv: 100, _ip: 0, gameType: 'normal', ms }, 'GT');
    await p.waitFor('UTS', () => true, { timeout: 30000 });
    p.close();
    return { playerId: p.playerId, events: p.events.slice(since) };
  } finally {
    server.close();
  }
}

(async () => {
  for (const ms of [4, 5]) {
    const rec = await record(ms);
    const out = path.join(__dirname, `opening${ms}.json`);
    fs.writeFileSync(out, JSON.stringify(rec, null, 1) + '\n');
    console.log(`${out}: ${rec.events.map((e) => e.en).join(' ')}`);
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
