'use strict';
// Winner notifications: a game won with at least `winnerNotificationChips` is announced to every
// signed-in player ("winnerNotification") and kept a day, for the list each sign-in gets
// ("winnerNotificationList").
const kKeepMs = 24 * 60 * 60 * 1000;
const kListSize = 20;

// The server's time text: universal time, to the second, without a zone (2024-05-01T10:20:30).
function timeText(ms) {
  return new Date(ms).toISOString().slice(0, 19);
}

class Winners {
  constructor(hub) {
    this.hub = hub;
  }

  get threshold() {
    return this.hub.settings.winnerNotificationChips ?? 1000;
  }

  // Called with each human winner of a finished game and what he took from the pot.
  gameWon(player, amount, now = Date.now()) {
    if (!player || amount < this.threshold) return;
    const entry = { pp: player.pp, message: `${player.name} won ${amount} chips!`, time: timeText(now) };
    this.hub.storage.addWinnerNotification(entry);
    for (const session of this.hub.sessions.values()) session.send('winnerNotification', entry);
    this.hub.log('winnerNotification', player.id, amount);
  }

  // Oldest first, so the client's queue shows them in the order they happened.
  signedIn(session, now = Date.now()) {
    const list = this.hub.storage.recentWinnerNotifications(timeText(now - kKeepMs), kListSize).reverse();
    session.send('winnerNotificationList', list);
  }
}

module.exports = { Winners, timeText };
