'use strict';
// The local server's leaderboards over many accounts: seeds N accounts (default 100,000) into a
// fresh SQLite file, then times the two leaderboard queries alone and the whole request over
// Socket.IO (enciphered envelope in, answer out). Prints median and p99; asserts nothing.
// Usage: node bench/leaderboard-query.js [accounts] [runs]
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..');
const { startTestServer, signedIn } = require(path.join(root, 'devserver/test/helpers'));

const accounts = Number(process.argv[2] || 100000);
const runs = Number(process.argv[3] || 500);

function quantiles(ms) {
  const s = ms.slice().sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return `median ${at(0.5).toFixed(3)} ms, p99 ${at(0.99).toFixed(3)} ms (${s.length} runs)`;
}

function time(fn) {
  const start = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - start) / 1e6;
}

(async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'leaderboard-bench-'));
  const server = await startTestServer({ dbPath: path.join(dir, 'bench.sqlite') });
  try {
    const { db } = server.storage;
    const insert = db.prepare(`INSERT INTO players (id, kind, provider_id, name, chips, referral_code, games_played,
      games_won, created_at) VALUES (?, 'guest', ?, ?, ?, ?, ?, ?, 0)`);
    let seed = 12345;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const seedStart = Date.now();
    db.transaction(() => {
      for (let i = 0; i < accounts; i++) {
        const played = Math.floor(random() * 400);
        insert.run(`seed${i}`, `seed${i}`, `Player ${i}`, Math.floor(random() * 5e6), `R${i}`, played, Math.floor(random() * (played + 1)));
      }
    })();
    db.exec('ANALYZE');
    console.log(`seeded ${accounts} accounts in ${Date.now() - seedStart} ms`);
    for (const [name, sql] of [['top earners', 'SELECT * FROM players ORDER BY chips DESC, id LIMIT 50'],
      ['win ratio', 'SELECT * FROM players WHERE games_played > 0 ORDER BY CAST(games_won AS REAL) / games_played DESC, games_played DESC, id LIMIT 50']]) {
      console.log(`  plan of ${name}: ${db.prepare(`EXPLAIN QUERY PLAN ${sql}`).all().map((r) => r.detail).join('; ')}`);
    }
    const chips = [];
    const ratio = [];
    for (let i = 0; i < runs; i++) {
      chips.push(time(() => server.storage.topByChips(50)));
      ratio.push(time(() => server.storage.topByWinRatio(50)));
    }
    console.log(`query "leaderBoard" (top 50 by chips): ${quantiles(chips)}`);
    console.log(`query "leaderBoardWinRatio" (top 50 by ratio): ${quantiles(ratio)}`);

    const p = await signedIn(server);
    for (const en of ['leaderBoard', 'leaderBoardWinRatio']) {
      const trips = [];
      for (let i = 0; i < Math.min(runs, 200); i++) {
        const start = process.hrtime.bigint();
        const answer = await p.request(en);
        trips.push(Number(process.hrtime.bigint() - start) / 1e6);
        if (answer.data.length !== 50) throw new Error(`${en}: ${answer.data.length} rows`);
      }
      console.log(`request "${en}" over Socket.IO, enciphered, to the answer: ${quantiles(trips)}`);
    }
    p.close();
  } finally {
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
  process.exit(0);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
