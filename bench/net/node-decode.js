// The Node side of the link benchmark: the frames of a recorded stream through socket.io-client's
// own parsers (engine.io-parser, socket.io-parser), Node's crypto and JSON.parse, then a router
// that reads the envelope and dispatches by name, as the C++ side does.
// Usage: node node-decode.js FRAMES_FILE KEY IV ROUNDS  -> prints {"events":n,"seconds":s}
"use strict";
const fs = require("fs");
const crypto = require("crypto");
const path = require("path");
const modules = path.join(__dirname, "../../tests/node_modules");
const eio = require(path.join(modules, "engine.io-parser"));
const { Decoder } = require(path.join(modules, "socket.io-parser"));

const [file, key, iv, roundsText] = process.argv.slice(2);
const frames = fs.readFileSync(file, "utf8").split("\n").filter((l) => l.length > 0);
const rounds = Number(roundsText);
const cipher = { 16: "aes-128-cbc", 24: "aes-192-cbc", 32: "aes-256-cbc" }[key.length];
const keyBytes = Buffer.from(key, "ascii");
const ivBytes = Buffer.from(iv, "ascii");

let handled = 0;
let sink = 0;
const handlers = {};
for (const name of ["GT", "JT", "RTS", "CBV", "SDC", "UTS", "throwCard", "handWon", "setCards", "userWinner", "UC"]) {
  handlers[name] = (env) => {
    const d = env.data || {};
    sink += Number(d.si || 0) + String(d.card || "").length + Number(d.chips || 0) + (Array.isArray(d.cards) ? d.cards.length : 0);
    handled++;
  };
}
function route(obj) {
  const env = obj.data;
  if (!env || typeof env !== "object") return;
  const name = env.en === undefined ? "" : String(env.en);
  const error = env.status === undefined || String(env.status) === "error";
  if (error) return;
  const h = handlers[name];
  if (h) h(env);
}
function onRes(arg) {
  if (typeof arg.data === "string") {
    const d = crypto.createDecipheriv(cipher, keyBytes, ivBytes);
    const plain = Buffer.concat([d.update(Buffer.from(arg.data, "base64")), d.final()]).toString("utf8");
    route(JSON.parse(plain));
  } else {
    route(arg);
  }
}
const decoder = new Decoder();
decoder.on("decoded", (packet) => {
  if (packet.type === 2 && packet.data[0] === "res") onRes(packet.data[1]);
});

function once() {
  for (const frame of frames) {
    const p = eio.decodePacket(frame);
    if (p.type === "message") decoder.add(p.data);
  }
}
once(); // warm-up
handled = 0;
const start = process.hrtime.bigint();
for (let r = 0; r < rounds; r++) once();
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
process.stdout.write(JSON.stringify({ events: handled, seconds, sink }) + "\n");
