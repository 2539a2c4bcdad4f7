'use strict';
// The HTTP side of the server: the configuration object, the reachability probe, pictures and the
// picture upload. Socket.IO shares the same server under /socket.io/.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const Busboy = require('busboy');
const { serveTableVideo } = require('./video');

const kImageTypes = {
  'image/png': { ext: '.png', magic: Buffer.from([0x89, 0x50, 0x4e, 0x47]) },
  'image/jpeg': { ext: '.jpg', magic: Buffer.from([0xff, 0xd8, 0xff]) },
};
const kContentTypes = { '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg' };

function configObject(settings, port) {
  return {
    host: settings.publicHost,
    port: String(port),
    proto: 'http',
    IS_DEV_MODE: settings.IS_DEV_MODE === true,
    FRONTEND_LOG: settings.FRONTEND_LOG,
    NRT: settings.NRT,
    AV: settings.AV,
    IV: settings.IV,
    MORE_GAME_URL: settings.MORE_GAME_URL,
    TimerBonusTime: settings.TimerBonusTime,
    PRIVATE_WAGER: settings.PRIVATE_WAGER,
    DAILY_BONUS: settings.DAILY_BONUS,
    TIMER_BONUS: settings.TIMER_BONUS,
    referralBonus: settings.referralBonus,
    JANUS_URL: settings.janusUrl || '',
  };
}

function sendJson(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

// Maps a request path onto a file inside the picture folder, or null when it would leave it.
function pictureFile(imageDir, urlPath) {
  let relative;
  try {
    relative = decodeURIComponent(urlPath).replace(/^\/+/, '');
  } catch {
    return null;
  }
  if (relative === '' || relative.includes('\0')) return null;
  const root = path.resolve(imageDir);
  const file = path.resolve(root, relative);
  return file.startsWith(root + path.sep) ? file : null;
}

function servePicture(hub, req, res, urlPath) {
  const file = pictureFile(hub.settings.imageDir, urlPath);
  const type = file && kContentTypes[path.extname(file).toLowerCase()];
  if (!file || !type) return sendJson(res, 404, { error: 'not found' });
  fs.stat(file, (err, st) => {
    if (err || !st.isFile()) return sendJson(res, 404, { error: 'not found' });
    res.writeHead(200, { 'Content-Type': type, 'Content-Length': st.size });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).pipe(res);
  });
}

function uploadImage(hub, req, res) {
  const maxBytes = hub.settings.uploadMaxBytes;
  let busboy;
  try {
    busboy = Busboy({ headers: req.headers, limits: { files: 1, fileSize: maxBytes, fields: 10, fieldSize: 1024 } });
  } catch {
    return sendJson(res, 400, { error: 'multipart form expected' });
  }
  let answered = false;
  const answer = (status, body) => {
    if (answered) return;
    answered = true;
    sendJson(res, status, body);
    req.unpipe(busboy);
    req.resume();
  };
  let upload = null;
  busboy.on('file', (field, stream, info) => {
    const kind = kImageTypes[(info.mimeType || '').toLowerCase()];
    if (field !== 'sampleFile' || !kind || upload) {
      stream.resume();
      return;
    }
    upload = { kind, chunks: [], size: 0, truncated: false };
    stream.on('data', (chunk) => {
      upload.chunks.push(chunk);
      upload.size += chunk.length;
    });
    stream.on('limit', () => {
      upload.truncated = true;
    });
  });
  busboy.on('error', () => answer(400, { error: 'malformed form' }));
  busboy.on('close', () => {
    if (!upload) return answer(400, { error: 'an image file in sampleFile is required' });
    if (upload.truncated) return answer(413, { error: 'image too large' });
    const bytes = Buffer.concat(upload.chunks);
    if (bytes.length < upload.kind.magic.length || !bytes.subarray(0, upload.kind.magic.length).equals(upload.kind.magic)) {
      return answer(400, { error: 'not an image' });
    }
    const name = `uploads/${crypto.randomUUID()}${upload.kind.ext}`;
    const file = path.join(hub.settings.imageDir, name);
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFile(file, bytes, (err) => {
      if (err) return answer(500, { error: 'could not store the image' });
      hub.log('picture stored', name, bytes.length, 'bytes');
      answer(200, { image: name });
    });
  });
  req.pipe(busboy);
}

function makeRequestListener(hub) {
  return (req, res) => {
    const urlPath = (req.url || '/').split('?')[0];
    if (req.method === 'GET' && urlPath === '/ping') {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 4 });
      return res.end('pong');
    }
    if (req.method === 'GET' && urlPath === '/config') return sendJson(res, 200, configObject(hub.settings, hub.port));
    if (req.method === 'POST' && urlPath === '/uploadImage') return uploadImage(hub, req, res);
    if ((req.method === 'GET' || req.method === 'HEAD') && urlPath === '/videos/table.mp4') return serveTableVideo(hub, req, res);
    if (req.method === 'GET' || req.method === 'HEAD') return servePicture(hub, req, res, urlPath);
    sendJson(res, 405, { error: 'method not allowed' });
  };
}

module.exports = { makeRequestListener, configObject, pictureFile };
