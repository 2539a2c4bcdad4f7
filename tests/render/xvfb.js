'use strict';
// Starts Xvfb on a display it picks itself (-displayfd: the number comes on fd 3); resolves with
// the display name and the process, which the caller ends.
const { spawn } = require('child_process');

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x720x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let out = '';
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve({ display: `:${out.trim()}`, xvfb });
    });
    xvfb.on('exit', () => reject(new Error('Xvfb exited')));
    setTimeout(() => reject(new Error('Xvfb did not start')), 10000);
  });
}

module.exports = { startXvfb };
