#!/usr/bin/env node
'use strict';
// A TCP proxy between a client and the local server for the resilience tests. Commands arrive on
// standard input, one a line:
//   pass            forward everything at once (the start)
//   stall           stop forwarding both ways; connections stay open, bytes wait (a dead path)
//   cut             close every connection now
//   chaos MIN MAX   close every connection at random moments MIN..MAX seconds apart (until the next command)
//   delay MS        forward every chunk MS milliseconds after it arrived, order kept
// Usage: node tcp_proxy.js LISTEN_PORT TARGET_PORT   (LISTEN_PORT 0: any free port)
// Prints "proxy listening on 127.0.0.1:<port>" and one line per command and cut.
const net = require('net');
const readline = require('readline');

const listenPort = Number(process.argv[2] || 0);
const targetPort = Number(process.argv[3]);
if (!Number.isInteger(targetPort) || targetPort <= 0) {
  process.stderr.write('usage: tcp_proxy.js LISTEN_PORT TARGET_PORT\n');
  process.exit(64);
}

let mode = 'pass';
let delayMs = 0;
let chaosTimer = null;
const links = new Set();
let cuts = 0;

function say(line) {
  process.stdout.write(`${line}\n`);
}

// One direction of one connection: chunks are queued, released by the current mode.
function pipe(from, to) {
  const queue = [];
  let flushing = false;
  const flush = () => {
    if (flushing) return;
    flushing = true;
    const step = () => {
      while (queue.length && mode !== 'stall') {
        const head = queue[0];
        const due = head.at + (mode === 'delay' ? delayMs : 0);
        const wait = due - Date.now();
        if (wait > 0) {
          setTimeout(step, wait);
          return;
        }
        queue.shift();
        if (!to.destroyed) to.write(head.data);
      }
      flushing = false;
    };
    step();
  };
  from.on('data', (data) => {
    queue.push({ data, at: Date.now() });
    flush();
  });
  return { flush };
}

const server = net.createServer((client) => {
  const upstream = net.connect(targetPort, '127.0.0.1');
  const link = { client, upstream, pipes: [] };
  links.add(link);
  const close = () => {
    client.destroy();
    upstream.destroy();
    links.delete(link);
  };
  client.on('error', close);
  upstream.on('error', close);
  client.on('close', close);
  upstream.on('close', close);
  link.pipes.push(pipe(client, upstream), pipe(upstream, client));
});

function cutAll(reason) {
  const n = links.size;
  for (const link of [...links]) {
    link.client.destroy();
    link.upstream.destroy();
    links.delete(link);
  }
  cuts += 1;
  say(`cut connections=${n} reason=${reason} total-cuts=${cuts}`);
}

function stopChaos() {
  if (chaosTimer) clearTimeout(chaosTimer);
  chaosTimer = null;
}

function chaos(min, max) {
  const next = () => {
    const seconds = min + Math.random() * (max - min);
    chaosTimer = setTimeout(() => {
      cutAll('chaos');
      next();
    }, seconds * 1000);
  };
  next();
}

function setMode(m) {
  mode = m;
  for (const link of links) for (const p of link.pipes) p.flush();
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [cmd, a, b] = line.trim().split(/\s+/);
  if (!cmd) return;
  stopChaos();
  if (cmd === 'pass') setMode('pass');
  else if (cmd === 'stall') setMode('stall');
  else if (cmd === 'cut') cutAll('command');
  else if (cmd === 'chaos') {
    setMode('pass');
    chaos(Number(a || 2), Number(b || 6));
  } else if (cmd === 'delay') {
    delayMs = Number(a || 300);
    setMode('delay');
  } else {
    say(`unknown command ${cmd}`);
    return;
  }
  say(`mode ${line.trim()}`);
});
process.stdin.on('end', () => process.exit(0));

server.listen(listenPort, '127.0.0.1', () => say(`proxy listening on 127.0.0.1:${server.address().port}`));
