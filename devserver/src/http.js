'use strict';
// The HTTP side of the server: the configuration object, the reachability probe, pictures, the
// picture upload, the advert network and the test payment service. Socket.IO shares the same
// server under /socket.io/.
const fs = require('fs');
const path = require('path');
const { serveTableVideo } = require('./video');
const kContentTypes = { '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg' };

// Asked over TLS, the object points at the TLS port, so the client goes on with wss://.
function configObject(settings, port, proto = 'http') {
  return {
    host: settings.publicHost,
    port: String(port),
    proto,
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

// The path string alone is not enough: a symbolic link inside the folder may point out of it, so
// the real path of the file must lie inside the real path of the folder.
function servePicture(hub, req, res, urlPath) {
  const file = pictureFile(hub.settings.imageDir, urlPath);
  const type = file && kContentTypes[path.extname(file).toLowerCase()];
  if (!file || !type) return sendJson(res, 404, { error: 'not found' });
  fs.realpath(hub.settings.imageDir, (rootErr, root) => {
    fs.realpath(file, (err, real) => {
      if (rootErr || err || !real.startsWith(root + path.sep)) return sendJson(res, 404, { error: 'not found' });
      fs.open(real, 'r', (openErr, fd) => {
        if (openErr) return sendJson(res, 404, { error: 'not found' });
        fs.fstat(fd, (statErr, st) => {
          if (statErr || !st.isFile()) {
            fs.close(fd, () => {});
            return sendJson(res, 404, { error: 'not found' });
          }
          // Validators, so a client's cached copy is answered with a 304 and no body.
          const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}"`;
          const lastModified = new Date(Math.floor(st.mtimeMs / 1000) * 1000).toUTCString();
          const since = Date.parse(req.headers['if-modified-since'] || '');
          const fresh = req.headers['if-none-match'] !== undefined
            ? req.headers['if-none-match'] === etag
            : !Number.isNaN(since) && Math.floor(st.mtimeMs / 1000) * 1000 <= since;
          if (fresh) {
            fs.close(fd, () => {});
            res.writeHead(304, { ETag: etag, 'Last-Modified': lastModified });
            return res.end();
          }
          res.writeHead(200, { 'Content-Type': type, 'Content-Length': st.size, ETag: etag, 'Last-Modified': lastModified });
          if (req.method === 'HEAD') {
            fs.close(fd, () => {});
            return res.end();
          }
          fs.createReadStream(null, { fd }).pipe(res);
        });
      });
    });
  });
}

function makeRequestListener(hub) {
  return (req, res) => {
    const [urlPath, query = ''] = (req.url || '/').split('?');
    if (hub.services && hub.services.handleHttp(req, res, urlPath, new URLSearchParams(query))) return;
    if (req.method === 'GET' && urlPath === '/ping') {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Content-Length': 4 });
      return res.end('pong');
    }
    if (req.method === 'GET' && urlPath === '/config') {
      const tls = req.socket.encrypted === true;
      return sendJson(res, 200, tls ? configObject(hub.settings, hub.tlsPort, 'https') : configObject(hub.settings, hub.port));
    }
    if ((req.method === 'GET' || req.method === 'HEAD') && urlPath === '/videos/table.mp4') return serveTableVideo(hub, req, res);
    if (req.method === 'POST' && urlPath === '/uploadImage') return hub.uploads.handle(req, res, sendJson);
    if (urlPath.startsWith('/oauth/') && hub.identity.handle(req, res, urlPath)) return undefined;
    if (hub.adverts.route(req, res, urlPath, sendJson) || hub.economy.route(req, res, urlPath, sendJson)) return;
    if (req.method === 'GET' || req.method === 'HEAD') return servePicture(hub, req, res, urlPath);
    sendJson(res, 405, { error: 'method not allowed' });
  };
}

module.exports = { makeRequestListener, configObject, pictureFile };
