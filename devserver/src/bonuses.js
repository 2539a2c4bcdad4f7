'use strict';
// Free chips: the daily bonus of the login answer, the timed bonus, the level-up reward and the
// rewarded-video bonus. The server picks every amount and the wheel's segment; the client only
// shows them. Every grant is recorded (storage.grant), so the chip total can be audited.
const { RequestError, text } = require('./session');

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
    this.hub.storage.grant(player.id, 'daily', total, today, () => {
      this.hub.storage.set(player.id, 'daily_bonus_date', today);
      this.hub.storage.set(player.id, 'daily_bonus_day', day);
    });
    this.hub.log('daily bonus', player.id, total);
    return { total_chips: total, bonus_index: index, day_bonus: total, day };
  }

  collectTimerBonus(session) {
    const player = this.hub.storage.get(session.playerId);
    const now = Date.now();
    if (this.timerRemaining(player, now) > 0) throw new RequestError('The bonus is not ready yet.');
    const prizes = this.hub.settings.TIMER_BONUS;
    const index = Math.floor(Math.random() * prizes.length);
    const chips = this.hub.storage.grant(player.id, 'timer', prizes[index], '', () => this.hub.storage.set(player.id, 'timer_bonus_at', now));
    this.hub.log('timer bonus', player.id, prizes[index]);
    session.send('CollectTimerBonus', { bonus: { total_chips: prizes[index], bonus_index: index, day_bonus: 0, day: 0 } });
    this.hub.balanceChanged(player.id, chips);
  }

  // The level and its progress; a level not yet rewarded pays its bonus once ("chips").
  levelBonus(session) {
    const player = this.hub.storage.get(session.playerId);
    const { level, xp } = this.level(player);
    if (level <= player.level_rewarded) return session.send('levelBonus', { level, xp });
    const amount = this.hub.settings.levelUpChips * level;
    const chips = this.hub.storage.grant(player.id, 'level', amount, String(level), () => this.hub.storage.set(player.id, 'level_rewarded', level));
    this.hub.log('level bonus', player.id, level, amount);
    session.send('levelBonus', { level, xp, chips: amount });
    this.hub.balanceChanged(player.id, chips);
  }

  // A rewarded video's chips: only for a view the advert service saw played to its end, once,
  // and at most one a minute. The amount is the server's: a client cannot name its chips.
  collectVideoBonus(session, data) {
    const player = this.hub.storage.get(session.playerId);
    const now = Date.now();
    if (now - player.video_bonus_at < 60000) throw new RequestError('Please wait a minute before the next reward.');
    const view = text(data, 'view');
    const amount = this.hub.settings.rewardedVideoChips;
    let chips;
    try {
      chips = this.hub.storage.grant(player.id, 'video', amount, view, () => {
        this.hub.adverts.claimView(view, player.id);
        this.hub.storage.set(player.id, 'video_bonus_at', now);
      });
    } catch (e) {
      if (e instanceof RequestError) throw e;
      throw new RequestError('No watched video to reward.');
    }
    this.hub.log('video bonus', player.id, amount);
    session.send('collectBonus', { bonus: amount });
    this.hub.balanceChanged(player.id, chips);
  }
}

function registerBonuses(hub) {
  const b = hub.bonuses;
  hub.handle('levelBonus', (s) => b.levelBonus(s));
  hub.handle('CollectTimerBonus', (s) => b.collectTimerBonus(s));
  hub.handle('collectBonus', (s, d) => b.collectVideoBonus(s, d));
}

module.exports = { Bonuses, registerBonuses };
