'use strict';
const { startServer } = require('./server');

startServer().then(
  (server) => {
    const stop = () => server.close().then(() => process.exit(0));
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
  },
  (err) => {
    process.stderr.write(`devserver: ${err.message}\n`);
    process.exit(1);
  },
);
