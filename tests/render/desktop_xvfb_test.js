'use strict';
// The desktop program under Xvfb, driven by the real mouse (xdotool) against the local server:
// it opens its window, signs in as a guest, asks for a 4-seat table, and when the hand is dealt
// double-clicks a card, which must then show on the table. SIGTERM then closes it cleanly.
// Usage: node desktop_xvfb_test.js <cardgame executable> <repository root>
// Exit 0: passed, 1: failed, 77: skipped (no Xvfb, xdotool or server packages).
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [exe, root] = process.argv.slice(2);
const kSkip = 77;

function skip(why) {
  console.log(`SKIP: ${why}`);
  process.exit(kSkip);
}
function fail(why) {
  console.error(`FAIL: ${why}`);
  cleanup();
  process.exit(1);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

for (const tool of ['Xvfb', 'xdotool']) {
  try {
    execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore' });
  } catch {
    skip(`${tool} is not installed (scripts/install-deps.sh)`);
  }
}
if (!fs.existsSync(path.join(root, 'devserver/node_modules'))) skip('devserver/node_modules is missing (npm --prefix devserver ci)');

const { GameServer } = require(path.join(root, 'devserver/src/server'));
const { startXvfb } = require('./xvfb');
const { loadSettings } = require(path.join(root, 'devserver/src/settings'));

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'desktop-xvfb-'));
const automation = path.join(work, 'nodes.json');
let xvfb = null;
let game = null;
let server = null;

function cleanup() {
  if (game && game.exitCode === null) game.kill('SIGKILL');
  if (xvfb && xvfb.exitCode === null) xvfb.kill('SIGTERM');
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

function nodes() {
  try {
    return JSON.parse(fs.readFileSync(automation, 'utf8')).nodes;
  } catch {
    return null;
  }
}
const centre = (n) => ({ x: Math.round(n.x + n.w / 2), y: Math.round(n.y + n.h / 2) });
const byPath = (list, test) => (list || []).filter((n) => test(n.path));
// A button a click reaches (not covered by a cover, an alert or a popup's dim).
const clickable = (list, suffix) => byPath(list, (p) => p.endsWith(suffix)).find((n) => n.reachable);

async function waitFor(what, find, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const found = find(nodes());
    if (found) return found;
    if (game.exitCode !== null) fail(`the program exited (${game.exitCode}) while waiting for ${what}`);
    await sleep(100);
  }
  fail(`timed out waiting for ${what}`);
}

let display = '';
let window = '';
function xdo(...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display } }).toString().trim();
}
function click(n, repeat = 1) {
  const p = n.reachable ? { x: Math.round(n.clickX), y: Math.round(n.clickY) } : centre(n);
  xdo('mousemove', '--window', window, String(p.x), String(p.y));
  xdo('click', '--repeat', String(repeat), '--delay', '120', '1');
}

(async () => {
  // Robots answer fast; the player's own turn waits long enough for the mouse.
  const settings = loadSettings({ port: 0, tlsPort: 0, dbPath: ':memory:', log: false, roundTimerSeconds: 0.5, bootToDealSeconds: 0.5,
    dealToFirstTurnSeconds: 0.5, handResolveSeconds: 0.3, robotWaitSeconds: 0.2, robotPlaySeconds: 0.3, turnTimeSeconds: 30 });
  server = new GameServer(settings);
  await server.listen();
  const port = server.port;
  ({ display, xvfb } = await startXvfb());

  const data = path.join(work, 'data');
  game = spawn(exe, ['--data-dir', data, '--config-url', `http://127.0.0.1:${port}/config`, '--automation', automation], {
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy', ASAN_OPTIONS: 'detect_leaks=0' },
    stdio: ['ignore', 'ignore', 'inherit'],
  });

  // The window opened and draws frames.
  await waitFor('the first frame', (list) => list, 20000);
  window = xdo('search', '--sync', '--name', 'Cardgame').split('\n')[0];
  if (!window) fail('no window named Cardgame');
  const geometry = xdo('getwindowgeometry', window);
  console.log(`window ${window}: ${geometry.replace(/\n\s*/g, ', ')}`);

  click(await waitFor('the guest button', (l) => clickable(l, '/GuestBtn'), 30000));
  // A new player's first sign-in: the daily wheel, spun with the mouse; it closes by itself.
  click(await waitFor('the daily wheel', (l) => clickable(l, '/DailyBonusUI/SpinWheel/spinBTN'), 20000));
  await waitFor('the wheel closed', (l) => byPath(l, (p) => p.includes('/DailyBonusUI')).length === 0 && l, 30000);
  // Closing the wheel may offer an interstitial advert, closed with its button.
  const next = await waitFor('the dashboard', (l) => clickable(l, '/adCloseBtn') || clickable(l, '/PlayNowBtn'), 20000);
  click(next);
  if (next.path.endsWith('/adCloseBtn')) click(await waitFor('the dashboard', (l) => clickable(l, '/PlayNowBtn'), 20000));
  click(await waitFor('the table size buttons', (l) => clickable(l, '/4PlayerBtn'), 10000));
  await waitFor('the dealt hand', (l) => byPath(l, (p) => /\/card:[a-z]-\d+$/.test(p)).length >= 13, 40000);

  // Until a card lands on the table: double-click a playable card of the hand (it is the player's
  // turn only now and then), then look for it away from the hand.
  const end = Date.now() + 90000;
  let thrown = null;
  while (!thrown && Date.now() < end) {
    // A new player's first table opens the welcome popup over it: close it as a player would.
    const welcome = clickable(nodes(), 'WelcomePopup/popUp/closeBtn') || byPath(nodes(), (p) => p.includes('WelcomePopup') && p.endsWith('/closeBtn')).find((n) => n.reachable);
    if (welcome) {
      click(welcome);
      await sleep(800);
      continue;
    }
    const hand = byPath(nodes(), (p) => /\/card:[a-z]-\d+$/.test(p));
    const handY = Math.max(...hand.map((n) => centre(n).y));
    const playable = hand.filter((n) => n.interactable && n.reachable);
    if (process.env.VERBOSE) console.log(hand.map((n) => `${n.path.split('card:')[1]}${n.interactable ? '+' : ''}${n.reachable ? '@' : ''}`).join(' '));
    if (playable.length) {
      const card = playable[0];
      const name = card.path.split('card:')[1];
      click(card, 2);
      const start = Date.now();
      while (Date.now() - start < 2500) {
        await sleep(100);
        const now = byPath(nodes(), (p) => p.endsWith(`card:${name}`) || p.endsWith(`table:${name}`))[0];
        if (now && centre(now).y < handY - 120) {
          thrown = { name, at: centre(now) };
          break;
        }
      }
    } else {
      await sleep(300);
    }
  }
  if (!thrown) fail('no double-clicked card reached the table');
  console.log(`card ${thrown.name} shows on the table at ${thrown.at.x},${thrown.at.y}`);

  // Closing: SDL turns SIGTERM into a quit; the program saves and exits by itself.
  game.kill('SIGTERM');
  const code = await new Promise((resolve) => {
    const t = setTimeout(() => resolve('timeout'), 8000);
    game.on('exit', (c) => {
      clearTimeout(t);
      resolve(c);
    });
    if (game.exitCode !== null) resolve(game.exitCode);
  });
  if (code !== 0) fail(`the program did not exit cleanly on quit (${code})`);
  if (!fs.existsSync(path.join(data, 'data'))) fail('no data folder was written');
  cleanup();
  console.log('PASS');
  process.exit(0);
})().catch((e) => fail(e.stack || String(e)));
