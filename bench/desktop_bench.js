'use strict';
// The desktop program's start-up and memory under Xvfb, against the local server in this process,
// for one or more builds side by side (they take turns). For each build: a first start signs in
// as a guest with the real mouse (xdotool) and sits at a 4-seat table until the hand is dealt,
// where the process's peak memory (VmHWM) is read; then --starts restarts with the same data
// folder sign in by themselves, and each is timed from the spawn to the server receiving
// "GAME_LOGIN", less the 1 s the connection waits by design. Prints a table; asserts nothing.
// Usage: node bench/desktop_bench.js [--starts N] LABEL=path/to/cardgame [LABEL=...]
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.join(__dirname, '..');
const args = process.argv.slice(2);
let starts = 5;
const builds = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--starts') starts = Number(args[++i]);
  else builds.push({ label: args[i].split('=')[0], exe: args[i].split('=').slice(1).join('=') });
}
const { GameServer } = require(path.join(root, 'devserver/src/server'));
const { loadSettings } = require(path.join(root, 'devserver/src/settings'));
const { startXvfb } = require(path.join(root, 'tests/render/xvfb'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'desktop-bench-'));
let display = '';
let xvfb = null;
let loginAt = 0;

const xdo = (...a) => execFileSync('xdotool', a, { env: { ...process.env, DISPLAY: display } }).toString().trim();
const peakKiB = (pid) => {
  const m = /VmHWM:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) : 0;
};

function launch(exe, data, automation, port) {
  return spawn(exe, ['--data-dir', data, '--config-url', `http://127.0.0.1:${port}/config`, '--automation', automation], {
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'ignore'],
  });
}
async function quit(game) {
  game.kill('SIGTERM');
  await new Promise((resolve) => {
    const t = setTimeout(() => { game.kill('SIGKILL'); resolve(); }, 8000);
    game.on('exit', () => { clearTimeout(t); resolve(); });
    if (game.exitCode !== null) resolve();
  });
}

async function toTable(build, port) {
  const automation = path.join(work, `${build.label}-nodes.json`);
  const nodes = () => { try { return JSON.parse(fs.readFileSync(automation, 'utf8')).nodes; } catch { return null; } };
  const reach = (l, suffix) => (l || []).find((n) => n.path.endsWith(suffix) && n.reachable);
  const game = launch(build.exe, build.data, automation, port);
  const waitFor = async (find, ms) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const f = find(nodes());
      if (f) return f;
      await sleep(100);
    }
    throw new Error(`${build.label}: timed out on the way to the table`);
  };
  const click = (n) => {
    xdo('mousemove', '--window', build.window, String(Math.round(n.clickX)), String(Math.round(n.clickY)));
    xdo('click', '1');
  };
  await waitFor((l) => l, 20000);
  build.window = xdo('search', '--sync', '--pid', String(game.pid)).split('\n')[0];
  click(await waitFor((l) => reach(l, '/GuestBtn'), 30000));
  click(await waitFor((l) => reach(l, '/DailyBonusUI/SpinWheel/spinBTN'), 20000));
  await waitFor((l) => l && !l.some((n) => n.path.includes('/DailyBonusUI')), 30000);
  let next = await waitFor((l) => reach(l, '/adCloseBtn') || reach(l, '/PlayNowBtn'), 20000);
  click(next);
  if (next.path.endsWith('/adCloseBtn')) click(await waitFor((l) => reach(l, '/PlayNowBtn'), 20000));
  click(await waitFor((l) => reach(l, '/4PlayerBtn'), 10000));
  await waitFor((l) => (l || []).filter((n) => /\/card:[a-z]-\d+$/.test(n.path)).length >= 13, 40000);
  await sleep(2000);  // the deal has landed
  const peak = peakKiB(game.pid);
  await quit(game);
  return peak;
}

async function timedStart(build, port) {
  loginAt = 0;
  const t0 = performance.now();
  const game = launch(build.exe, build.data, path.join(work, `${build.label}-restart.json`), port);
  const end = Date.now() + 15000;
  while (!loginAt && Date.now() < end) await sleep(5);
  const ms = loginAt ? loginAt - t0 - 1000 : NaN;
  await sleep(500);
  const peak = peakKiB(game.pid);
  await quit(game);
  return { ms, peak };
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

(async () => {
  const settings = loadSettings({ port: 0, tlsPort: 0, dbPath: ':memory:', log: false, roundTimerSeconds: 0.5, bootToDealSeconds: 0.5,
    dealToFirstTurnSeconds: 0.5, handResolveSeconds: 0.3, robotWaitSeconds: 0.2, robotPlaySeconds: 0.3, turnTimeSeconds: 30 });
  const server = new GameServer(settings);
  await server.listen();
  const login = server.handlers.get('GAME_LOGIN');
  server.handlers.set('GAME_LOGIN', (...a) => { if (!loginAt) loginAt = performance.now(); return login(...a); });
  ({ display, xvfb } = await startXvfb());
  for (const b of builds) {
    b.data = path.join(work, b.label);
    b.peakAtTable = await toTable(b, server.port);
    b.starts = [];
    b.peaks = [];
  }
  for (let i = 0; i < starts; ++i) {
    for (const b of builds) {
      const s = await timedStart(b, server.port);
      b.starts.push(s.ms);
      b.peaks.push(s.peak);
    }
  }
  console.log(`\nmachine: ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}\n`);
  console.log('| desktop build | start-up to GAME_LOGIN received, minus 1 s | peak memory at a table (VmHWM) | peak 0.5 s after the sign-in |');
  console.log('|---|---|---|---|');
  for (const b of builds) {
    console.log(`| ${b.label} | median ${median(b.starts).toFixed(0)} ms, max ${Math.max(...b.starts).toFixed(0)} ms over ${b.starts.length} starts | ${b.peakAtTable} KiB | median ${median(b.peaks)} KiB |`);
  }
  server.close();
  xvfb.kill('SIGTERM');
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(0);
})().catch((e) => { console.error(e.stack || String(e)); if (xvfb) xvfb.kill('SIGTERM'); process.exit(1); });
