'use strict';
// The table video: a short clip the server makes once with GStreamer (a moving test picture over
// a tone, H.264 and AAC in MP4) and names for every n-th game of a table ("videoEveryGames").
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const kSeconds = 4;

// Makes the clip when it is missing; its path, or null (with the reason logged) without GStreamer.
function prepareTableVideo(settings, log) {
  if (!(settings.videoEveryGames > 0)) return null;
  const file = settings.videoFile;
  if (fs.existsSync(file) && fs.statSync(file).size > 0) return file;
  fs.mkdirSync(path.dirname(file), { recursive: true });
  const part = `${file}.part`;
  const args = [
    '-q', '-e',
    'videotestsrc', 'pattern=ball', `num-buffers=${kSeconds * 30}`, '!',
    'video/x-raw,width=320,height=180,framerate=30/1', '!', 'videoconvert', '!',
    'x264enc', 'tune=zerolatency', '!', 'h264parse', '!', 'mp4mux', 'name=mux', '!', 'filesink', `location=${part}`,
    'audiotestsrc', 'freq=523', 'volume=0.3', `num-buffers=${Math.round((kSeconds * 44100) / 1024)}`, '!',
    'audioconvert', '!', 'avenc_aac', '!', 'aacparse', '!', 'mux.',
  ];
  const run = spawnSync('gst-launch-1.0', args, { stdio: 'ignore', timeout: 60000 });
  if (run.status !== 0 || !fs.existsSync(part)) {
    log('table video: gst-launch-1.0 could not make the clip; games name no video');
    fs.rmSync(part, { force: true });
    return null;
  }
  fs.renameSync(part, file);
  log('table video made:', file);
  return file;
}

// The address to name for a table's game number `n` (counted from 1), or ''.
function videoForGame(settings, hub, n) {
  if (!hub.tableVideo || !(settings.videoEveryGames > 0) || n % settings.videoEveryGames !== 0) return '';
  return `http://${settings.publicHost}:${hub.port}/videos/table.mp4`;
}

function serveTableVideo(hub, req, res) {
  const file = hub.tableVideo;
  if (!file) {
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    return res.end('no video');
  }
  fs.stat(file, (err, st) => {
    if (err) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('no video');
    }
    res.writeHead(200, { 'Content-Type': 'video/mp4', 'Content-Length': st.size });
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(file).pipe(res);
  });
}

module.exports = { prepareTableVideo, videoForGame, serveTableVideo };
