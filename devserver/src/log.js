'use strict';
// One line per event on stdout. Callers never pass tokens or cipher text.
function makeLogger(enabled) {
  return (...parts) => {
    if (enabled) process.stdout.write(`${new Date().toISOString()} ${parts.join(' ')}\n`);
  };
}

module.exports = { makeLogger };
