'use strict';
// The server's robot players: a name, a picture and a bank of chips each, and one way of playing:
// the lowest card that may be played.
const crypto = require('crypto');

const kRobotNames = ['Aarav', 'Meera', 'Kabir', 'Simran', 'Rohan', 'Isha', 'Arjun', 'Priya', 'Vikram', 'Neha', 'Dev', 'Tara'];

function makeRobot(takenNames, chips) {
  const free = kRobotNames.filter((n) => !takenNames.includes(n));
  const pool = free.length ? free : kRobotNames;
  return {
    kind: 'robot',
    playerId: `robot-${crypto.randomBytes(6).toString('hex')}`,
    name: pool[Math.floor(Math.random() * pool.length)],
    pp: String(Math.floor(Math.random() * 10)),
    chips,
  };
}

// A robot standing in for a player who left during a game: the client shows it as "Computer".
function makeStandIn() {
  return {
    kind: 'robot',
    standIn: true,
    playerId: `robot-${crypto.randomBytes(6).toString('hex')}`,
    name: 'Computer',
    pp: 'computer',
    chips: 0,
  };
}

function chooseCard(game, si) {
  return game.lowestLegalCard(si);
}

module.exports = { makeRobot, makeStandIn, chooseCard };
