'use strict';
// Free chips: the daily bonus of the login answer, the timed bonus, the rewarded-video bonus and
// the level shown on the dashboard. The server picks every amount; the client only shows it.
const { RequestError } = require('./session');

const kGamesPerLevel = 10;

class Bonuses {
  constructor(hub) {
    this.hub = hub;
  }

  level(player) {
    return { level: 1 + Math.floor(player.games_played / kGamesPerLevel), xp: (player.games_played % kGamesPerLevel) * (100 / kGamesPerLevel) };
  }

  timerRemaining(player, now) {
    const left = this.hub.settings.TimerBonusTime - Math.floor((now - player.timer_bonus_at) / 1000);
    return Math.max(0, left);
  }

  // Credits the day's bonus once per calendar day (UTC) and returns the bonus object, or null.
  dailyBonus(player, today) {
    if (player.daily_bonus_date === today) return null;
    const prizes = this.hub.settings.DAILY_BONUS;
    const yesterday = new Date(Date.parse(today) - 86400000).toISOString().slice(0, 10);
    const day = player.daily_bonus_date === yesterday ? (player.daily_bonus_day % 7) + 1 : 1;
    const index = Math.floor(Math.random() * prizes.length);
    const total = prizes[index];
    this.hub.storage.applyDeltas([{ id: player.id, delta: total }]);
    this.hub.storage.set(player.id, 'daily_bonus_date', today);
    this.hub.storage.set(player.id, 'daily_bonus_day', day);
    this.hub.log('daily bonus', player.id, total);
    return { total_chips: total, bonus_index: index, day_bonus: total, day };
  }

  collectTimerBonus(session) {
    const player = this.hub.storage.get(session.playerId);
    const now = Date.now();
    if (this.timerRemaining(player, now) > 0) throw new RequestError('The bonus is not ready yet.');
    const prizes = this.hub.settings.TIMER_BONUS;
    const index = Math.floor(Math.random() * prizes.length);
    const [{ chips }] = this.hub.storage.applyDeltas([{ id: player.id, delta: prizes[index] }]);
    this.hub.storage.set(player.id, 'timer_bonus_at', now);
    session.send('CollectTimerBonus', { bonus: { total_chips: prizes[index], bonus_index: index, day_bonus: 0, day: 0 } });
    this.hub.balanceChanged(player.id, chips);
  }

  // The amount is the server's: a client cannot name the chips it is given.
  collectVideoBonus(session) {
    const player = this.hub.storage.get(session.playerId);
    const now = Date.now();
    if (now - player.video_bonus_at < 60000) throw new RequestError('Please wait a minute before the next reward.');
    const amount = this.hub.settings.rewardedVideoChips;
    const [{ chips }] = this.hub.storage.applyDeltas([{ id: player.id, delta: amount }]);
    this.hub.storage.set(player.id, 'video_bonus_at', now);
    session.send('collectBonus', { bonus: amount });
    this.hub.balanceChanged(player.id, chips);
  }
}

function registerBonuses(hub) {
  const b = hub.bonuses;
  hub.handle('levelBonus', (s) => s.send('levelBonus', b.level(hub.storage.get(s.playerId))));
  hub.handle('CollectTimerBonus', (s) => b.collectTimerBonus(s));
  hub.handle('collectBonus', (s) => b.collectVideoBonus(s));
  const noShop = () => {
    throw new RequestError('The prize shop is not available on this server.');
  };
  hub.handle('withdrawChips', noShop);
  hub.handle('buyShopItem', noShop);
}

module.exports = { Bonuses, registerBonuses };
