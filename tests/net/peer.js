// A socket.io server the protocol tests run our client against. Driven by one JSON command per line
// on stdin; reports one JSON object per line on stdout.
//
// Options: --port N (0: any free port) --tls CERT,KEY --pingInterval MS --pingTimeout MS --maxPayload BYTES
//          --key KEY --iv IV (payload cipher, AES-CBC) --noHbReply
"use strict";
const fs = require("fs");
const http = require("http");
const https = require("https");
const crypto = require("crypto");
const readline = require("readline");
const { Server } = require("socket.io");

const opts = { port: 0, pingInterval: 25000, pingTimeout: 20000, maxPayload: 1000000, key: "", iv: "", tls: "", hbReply: true };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  if (a === "--noHbReply") opts.hbReply = false;
  else if (a.startsWith("--")) opts[a.slice(2)] = process.argv[++i];
}

const report = (obj) => process.stdout.write(JSON.stringify(obj) + "\n");

function cipherName(key) {
  return { 16: "aes-128-cbc", 24: "aes-192-cbc", 32: "aes-256-cbc" }[Buffer.byteLength(key, "ascii")];
}
function encrypt(text) {
  const c = crypto.createCipheriv(cipherName(opts.key), Buffer.from(opts.key, "ascii"), Buffer.from(opts.iv, "ascii"));
  return Buffer.concat([c.update(text, "utf8"), c.final()]).toString("base64");
}
function decrypt(b64) {
  const d = crypto.createDecipheriv(cipherName(opts.key), Buffer.from(opts.key, "ascii"), Buffer.from(opts.iv, "ascii"));
  return Buffer.concat([d.update(Buffer.from(b64, "base64")), d.final()]).toString("utf8");
}

// Plain HTTP answers besides socket.io: the configuration object and the reachability probe.
// Each path answers from a queue of {status, body}; the last entry repeats.
const answers = { "/config": [{ status: 404, body: "" }], "/ping": [{ status: 200, body: "ok" }] };
function onRequest(req, res) {
  const path = req.url.split("?")[0];
  report({ ev: "http", path });
  const queue = answers[path];
  if (!queue) {
    res.writeHead(404).end();
    return;
  }
  const a = queue.length > 1 ? queue.shift() : queue[0];
  if (a.hang) return; // never answers
  res.writeHead(a.status, { "Content-Type": "application/json" }).end(a.body);
}

let httpServer;
if (opts.tls) {
  const [cert, key] = opts.tls.split(",");
  httpServer = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) }, onRequest);
} else {
  httpServer = http.createServer(onRequest);
}
const io = new Server(httpServer, {
  pingInterval: Number(opts.pingInterval),
  pingTimeout: Number(opts.pingTimeout),
  maxHttpBufferSize: Number(opts.maxPayload),
  transports: ["websocket"],
});

// While refuseUpgrades > 0, WebSocket upgrades are answered with an HTTP error (as a proxy in front
// of a restarting server does), the connection kept alive; the others go to socket.io.
let refuseUpgrades = 0;
const upgradeListeners = httpServer.listeners("upgrade");
httpServer.removeAllListeners("upgrade");
httpServer.on("upgrade", (req, socket, head) => {
  if (refuseUpgrades > 0) {
    refuseUpgrades--;
    report({ ev: "upgradeRefused" });
    socket.on("error", () => {});
    socket.write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n\r\nrestarting\n");
    return;
  }
  for (const l of upgradeListeners) l.call(httpServer, req, socket, head);
});

let pingsStopped = false;
function stopPings(conn) {
  clearTimeout(conn.pingIntervalTimer);
  clearTimeout(conn.pingTimeoutTimer);
  conn.pingIntervalTimer = null;
  conn.pingTimeoutTimer = null;
  conn.schedulePing = () => {};
  conn.resetPingTimeout = () => {};
}

io.on("connection", (socket) => {
  if (pingsStopped) stopPings(socket.conn);
  report({ ev: "connection", sid: socket.conn.id, count: io.engine.clientsCount });
  socket.on("req", (arg) => {
    const out = { ev: "req", arg, keys: arg && typeof arg === "object" ? Object.keys(arg) : [] };
    if (opts.key && arg && typeof arg.data === "string") {
      try {
        const plain = decrypt(arg.data);
        out.plain = plain;
        out.plainKeys = Object.keys(JSON.parse(plain));
      } catch (e) {
        out.decryptError = String(e.message);
      }
    }
    report(out);
  });
  socket.on("hb", (arg) => {
    report({ ev: "hb", arg });
    if (opts.hbReply) socket.emit("hb", {});
  });
  socket.on("disconnect", (reason) => report({ ev: "disconnect", reason }));
});

readline.createInterface({ input: process.stdin }).on("line", (line) => {
  if (!line.trim()) return;
  const cmd = JSON.parse(line);
  switch (cmd.cmd) {
    case "emit": // one event with one argument to every client
      io.emit(cmd.event, cmd.arg);
      break;
    case "emitEnc": // "res" enciphered as the server does: {"data": Base64(AES(JSON of {"data": envelope}))}
      io.emit("res", { data: encrypt(JSON.stringify({ data: cmd.envelope })) });
      break;
    case "raw": // a raw Engine.IO frame, for bad-input tests
      for (const [, s] of io.sockets.sockets) s.conn.transport.socket.send(cmd.frame);
      break;
    case "disconnect": // the server ends every Socket.IO session
      for (const [, s] of io.sockets.sockets) s.disconnect(true);
      break;
    case "dropTcp": // the TCP connection ends under TLS and WebSocket, without close_notify or close frame
      for (const [, s] of io.sockets.sockets) {
        const sock = s.conn.transport.socket._socket;
        (sock._parent || sock).destroy();
      }
      break;
    case "refuseUpgrades": // {"cmd":"refuseUpgrades","count":2}, then drops every session
      refuseUpgrades = Number(cmd.count);
      for (const [, s] of io.sockets.sockets) s.disconnect(true);
      break;
    case "stopPings":
      pingsStopped = true;
      for (const [, s] of io.sockets.sockets) stopPings(s.conn);
      break;
    case "encrypt":
      report({ ev: "encrypted", text: encrypt(cmd.text) });
      break;
    case "answers": // {"cmd":"answers","path":"/config","list":[{"status":500,"body":""},...]}
      answers[cmd.path] = cmd.list;
      report({ ev: "answersSet", path: cmd.path });
      break;
    case "count":
      report({ ev: "count", count: io.engine.clientsCount });
      break;
    case "exit":
      process.exit(0);
  }
});

httpServer.listen(Number(opts.port), "127.0.0.1", () => report({ ev: "listening", port: httpServer.address().port }));
