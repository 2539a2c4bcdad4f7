'use strict';
// Settings come from devserver/settings.json, then environment variables, then explicit overrides
// (tests pass short timers that way). The cipher strings are shared with the client through the
// build settings file at the repository root.
const fs = require('fs');
const path = require('path');

const devserverDir = path.resolve(__dirname, '..');

// Used only while the build settings file does not exist or lacks the cipher strings.
const kDefaultEncKey = '7hPGMsWWlynkF9hL5yJ50fcCOC34ELB7';
const kDefaultEncIv = 'c7YbJXVzEIxrhr3M';

const kEnvNumbers = {
  PORT: 'port',
  TLS_PORT: 'tlsPort',
  NRT: 'NRT',
  TURN_TIME: 'turnTimeSeconds',
  ROUND_TIMER: 'roundTimerSeconds',
  BOOT_TO_DEAL: 'bootToDealSeconds',
  DEAL_TO_TURN: 'dealToFirstTurnSeconds',
  HAND_RESOLVE: 'handResolveSeconds',
  ROBOT_WAIT: 'robotWaitSeconds',
  ROBOT_PLAY: 'robotPlaySeconds',
  STARTING_CHIPS: 'startingChips',
  VIDEO_EVERY_GAMES: 'videoEveryGames',
  WINNER_NOTIFICATION_CHIPS: 'winnerNotificationChips',
  PING_INTERVAL: 'pingIntervalSeconds',
  PING_TIMEOUT: 'pingTimeoutSeconds',
  TIMER_BONUS_TIME: 'TimerBonusTime',
  REWARDED_VIDEO_SECONDS: 'rewardedVideoSeconds',
};
const kEnvStrings = {
  HOST: 'host',
  PUBLIC_HOST: 'publicHost',
  DB_PATH: 'dbPath',
  IMAGE_DIR: 'imageDir',
  TLS_DIR: 'tlsDir',
  BUILD_SETTINGS: 'buildSettingsPath',
  JANUS_URL: 'janusUrl',
};

function readJson(file) {
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

function fromEnvironment(env) {
  const out = {};
  for (const [name, key] of Object.entries(kEnvNumbers)) {
    if (env[name] !== undefined && env[name] !== '') {
      const value = Number(env[name]);
      if (!Number.isFinite(value)) throw new Error(`${name} must be a number`);
      out[key] = value;
    }
  }
  for (const [name, key] of Object.entries(kEnvStrings)) {
    if (env[name] !== undefined && env[name] !== '') out[key] = env[name];
  }
  if (env.TEST_HOOKS === '1') out.testHooks = true;
  if (env.FIRST_LOGIN_DAILY_BONUS !== undefined && env.FIRST_LOGIN_DAILY_BONUS !== '') {
    out.firstLoginDailyBonus = env.FIRST_LOGIN_DAILY_BONUS === 'true' || env.FIRST_LOGIN_DAILY_BONUS === '1';
  }
  if (env.IS_DEV_MODE !== undefined && env.IS_DEV_MODE !== '') {
    out.IS_DEV_MODE = env.IS_DEV_MODE === 'true' || env.IS_DEV_MODE === '1';
  }
  return out;
}

function resolveFrom(base, p) {
  return path.isAbsolute(p) || p === ':memory:' ? p : path.resolve(base, p);
}

// Reads the cipher strings of the build; missing file or keys fall back to the defaults.
function readCipherStrings(buildSettingsPath) {
  let key = kDefaultEncKey;
  let iv = kDefaultEncIv;
  if (fs.existsSync(buildSettingsPath)) {
    const build = readJson(buildSettingsPath);
    if (typeof build.EncKeyString === 'string' && build.EncKeyString !== '') key = build.EncKeyString;
    if (typeof build.EncIvString === 'string' && build.EncIvString !== '') iv = build.EncIvString;
  }
  return { key, iv };
}

// The provider client ids of the build (the identity service accepts only these).
function readClientIds(buildSettingsPath) {
  const ids = { fb: 'cardgame-fb-app', google: 'cardgame-google-web', apple: 'cardgame-apple-service' };
  if (fs.existsSync(buildSettingsPath)) {
    const build = readJson(buildSettingsPath);
    if (typeof build.facebookAppId === 'string' && build.facebookAppId !== '') ids.fb = build.facebookAppId;
    if (typeof build.googleWebClientId === 'string' && build.googleWebClientId !== '') ids.google = build.googleWebClientId;
    if (typeof build.appleServiceId === 'string' && build.appleServiceId !== '') ids.apple = build.appleServiceId;
  }
  return ids;
}

function loadSettings(overrides = {}, env = process.env) {
  const file = env.SETTINGS ? path.resolve(env.SETTINGS) : path.join(devserverDir, 'settings.json');
  const base = path.dirname(file);
  const settings = { ...readJson(file), ...fromEnvironment(env), ...overrides };
  settings.dbPath = resolveFrom(base, settings.dbPath);
  settings.imageDir = resolveFrom(base, settings.imageDir);
  settings.videoFile = resolveFrom(base, settings.videoFile || 'data/videos/table.mp4');
  settings.tlsDir = resolveFrom(base, settings.tlsDir || 'data/tls');
  settings.buildSettingsPath = resolveFrom(base, settings.buildSettingsPath);
  if (!settings.encKey || !settings.encIv) {
    const cipher = readCipherStrings(settings.buildSettingsPath);
    settings.encKey = settings.encKey || cipher.key;
    settings.encIv = settings.encIv || cipher.iv;
  }
  settings.clientIds = settings.clientIds || readClientIds(settings.buildSettingsPath);
  return settings;
}

module.exports = { loadSettings, readCipherStrings, kDefaultEncKey, kDefaultEncIv };
