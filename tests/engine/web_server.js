// A small HTTP (and optionally HTTPS) server for the web request tests, on loopback only.
// Usage: node web_server.js [cert.pem key.pem]
// Prints "http <port>" (and "https <port>") once listening.
'use strict';
const http = require('http');
const https = require('https');
const fs = require('fs');

function handle(req, res) {
  const url = new URL(req.url, 'http://127.0.0.1');
  const parts = url.pathname.split('/').filter(Boolean);
  const [kind, arg] = parts;
  if (kind === 'status') {
    const code = Number(arg) || 200;
    res.writeHead(code, { 'Content-Type': 'text/plain', 'X-Test': 'yes' });
    res.end(`status ${code}`);
  } else if (kind === 'bytes') {
    const n = Number(arg) || 0;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': n });
    res.end(Buffer.alloc(n, 'a'));
  } else if (kind === 'stream') {
    // No Content-Length: the client learns the size only while reading.
    const n = Number(arg) || 0;
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    let left = n;
    const chunk = () => {
      if (left <= 0) return res.end();
      const size = Math.min(left, 1024);
      left -= size;
      res.write(Buffer.alloc(size, 'b'), chunk);
    };
    chunk();
  } else if (kind === 'slow') {
    const ms = Number(arg) || 1000;
    const timer = setTimeout(() => { res.writeHead(200); res.end('late'); }, ms);
    res.on('close', () => clearTimeout(timer));
  } else if (kind === 'echo') {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      res.writeHead(200, { 'Content-Type': 'text/plain' });
      res.end(Buffer.concat([Buffer.from(`${req.method} ${req.headers['content-type'] || ''}\n`), ...chunks]));
    });
  } else if (kind === 'redirect') {
    res.writeHead(302, { Location: '/status/200' });
    res.end();
  } else if (kind === 'moved') {
    // /moved/<status>: that redirect to the echo, relative to this address.
    res.writeHead(Number(arg) || 302, { Location: '../echo' });
    res.end();
  } else if (kind === 'loop') {
    res.writeHead(302, { Location: '/loop' });
    res.end();
  } else if (kind === 'drip') {
    // A byte every <arg> ms, ten in all: a stream that is slow but never silent for long.
    const ms = Number(arg) || 100;
    res.writeHead(200, { 'Content-Type': 'text/plain' });
    let left = 10;
    const timer = setInterval(() => {
      res.write('d');
      if (--left === 0) { clearInterval(timer); res.end(); }
    }, ms);
    res.on('close', () => clearInterval(timer));
  } else {
    res.writeHead(404);
    res.end('not found');
  }
}

const servers = [];
const plain = http.createServer(handle);
servers.push(plain);
plain.listen(0, '127.0.0.1', () => {
  process.stdout.write(`http ${plain.address().port}\n`);
  if (process.argv.length >= 4) {
    const secure = https.createServer({ cert: fs.readFileSync(process.argv[2]), key: fs.readFileSync(process.argv[3]) },
      handle);
    servers.push(secure);
    secure.listen(0, '127.0.0.1', () => process.stdout.write(`https ${secure.address().port}\n`));
  }
});
// Ends with its parent: when stdin closes.
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
