'use strict';
// The picture upload ("/uploadImage"). The protocol's form carries no sign-in, so the form stays
// open to anyone; what keeps it from filling the disk or the memory is here: each file streams to
// a temporary file, uploads are counted per client address per minute, the folder has a total
// size, pictures declaring huge dimensions are refused, and an upload that no "changeProfile"
// claims within a while is deleted.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const Busboy = require('busboy');

const kImageTypes = {
  'image/png': { ext: '.png', magic: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]) },
  'image/jpeg': { ext: '.jpg', magic: Buffer.from([0xff, 0xd8, 0xff]) },
};
// Enough of the file to find a JPEG's frame header behind its metadata.
const kHeadBytes = 256 * 1024;
const kUploadName = /^uploads\/[0-9a-f-]{36}\.(?:png|jpg)$/;

const kDefaults = {
  uploadMaxBytes: 2 * 1024 * 1024,
  uploadsPerMinute: 10,
  uploadDirMaxBytes: 256 * 1024 * 1024,
  uploadClaimSeconds: 600,
  uploadMaxDimension: 4096,
};

// Width and height a PNG or JPEG declares, or null when its header cannot be read.
function declaredSize(head) {
  if (head.length >= 24 && head.subarray(12, 16).toString('latin1') === 'IHDR') {
    return { width: head.readUInt32BE(16), height: head.readUInt32BE(20) };
  }
  if (head.length < 4 || head[0] !== 0xff || head[1] !== 0xd8) return null;
  let i = 2;
  while (i + 9 < head.length) {
    if (head[i] !== 0xff) return null;
    const marker = head[i + 1];
    if (marker === 0xff) {
      i += 1;
      continue;
    }
    const length = head.readUInt16BE(i + 2);
    // Start-of-frame markers C0-CF, except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      return { width: head.readUInt16BE(i + 7), height: head.readUInt16BE(i + 5) };
    }
    if (length < 2) return null;
    i += 2 + length;
  }
  return null;
}

class Uploads {
  constructor(hub) {
    this.hub = hub;
    this.limits = { ...kDefaults };
    for (const key of Object.keys(kDefaults)) if (Number.isFinite(hub.settings[key])) this.limits[key] = hub.settings[key];
    this.dir = path.join(hub.settings.imageDir, 'uploads');
    this.recent = new Map(); // client address -> times (ms) of its uploads in the last minute
    this.pending = new Map(); // "uploads/<name>" -> timer deleting it unless claimed
    this.reserved = 0; // bytes the uploads in flight may still write
    this.stored = this.scanFolder();
  }

  scanFolder() {
    let total = 0;
    try {
      for (const name of fs.readdirSync(this.dir)) {
        const file = path.join(this.dir, name);
        if (name.startsWith('.part-')) {
          fs.rmSync(file, { force: true }); // left by a stop in the middle of an upload
          continue;
        }
        const st = fs.statSync(file);
        if (st.isFile()) total += st.size;
      }
    } catch {
      // no folder yet
    }
    return total;
  }

  // True when the picture is one of ours: a pending upload stops waiting to be deleted.
  claim(pp) {
    if (!kUploadName.test(pp)) return false;
    const timer = this.pending.get(pp);
    if (timer) {
      clearTimeout(timer);
      this.pending.delete(pp);
      return true;
    }
    return fs.existsSync(path.join(this.hub.settings.imageDir, pp));
  }

  close() {
    for (const timer of this.pending.values()) clearTimeout(timer);
    this.pending.clear();
  }

  allowAddress(address, now) {
    const times = (this.recent.get(address) || []).filter((t) => now - t < 60000);
    if (times.length >= this.limits.uploadsPerMinute) {
      this.recent.set(address, times);
      return false;
    }
    times.push(now);
    this.recent.set(address, times);
    // Forget addresses that went quiet, so the map stays small.
    if (this.recent.size > 10000) for (const [a, ts] of this.recent) if (!ts.some((t) => now - t < 60000)) this.recent.delete(a);
    return true;
  }

  awaitClaim(name, size) {
    const timer = setTimeout(() => {
      this.pending.delete(name);
      fs.rm(path.join(this.hub.settings.imageDir, name), { force: true }, (err) => {
        if (!err) this.stored = Math.max(0, this.stored - size);
      });
      this.hub.log('unclaimed picture deleted', name);
    }, this.limits.uploadClaimSeconds * 1000);
    timer.unref();
    this.pending.set(name, timer);
  }

  handle(req, res, sendJson) {
    const maxBytes = this.limits.uploadMaxBytes;
    if (!this.allowAddress(req.socket.remoteAddress || '', Date.now())) {
      res.setHeader('Retry-After', '60');
      sendJson(res, 429, { error: 'too many uploads, try again in a minute' });
      req.resume();
      return;
    }
    if (this.stored + this.reserved + maxBytes > this.limits.uploadDirMaxBytes) {
      sendJson(res, 507, { error: 'the picture folder is full' });
      req.resume();
      return;
    }
    let busboy;
    try {
      // One byte over the cap tells "too large" from "exactly the cap".
      busboy = Busboy({ headers: req.headers, limits: { files: 1, fileSize: maxBytes + 1, fields: 10, fieldSize: 1024 } });
    } catch {
      sendJson(res, 400, { error: 'multipart form expected' });
      req.resume();
      return;
    }
    this.reserved += maxBytes;
    let released = false;
    const release = () => {
      if (!released) this.reserved -= maxBytes;
      released = true;
    };
    let upload = null;
    let answered = false;
    const answer = (status, body) => {
      if (answered) return;
      answered = true;
      release();
      if (upload && !upload.kept) {
        upload.out.destroy();
        fs.rm(upload.tmp, { force: true }, () => {});
      }
      sendJson(res, status, body);
      req.unpipe(busboy);
      req.resume();
    };
    busboy.on('file', (field, stream, info) => {
      const kind = kImageTypes[(info.mimeType || '').toLowerCase()];
      if (field !== 'sampleFile' || !kind || upload || answered) {
        stream.resume();
        return;
      }
      fs.mkdirSync(this.dir, { recursive: true });
      const tmp = path.join(this.dir, `.part-${crypto.randomUUID()}`);
      upload = { kind, tmp, out: fs.createWriteStream(tmp, { flags: 'wx' }), head: [], headSize: 0, size: 0, truncated: false, kept: false };
      upload.written = new Promise((resolve) => {
        upload.out.on('finish', () => resolve(true));
        upload.out.on('error', () => resolve(false));
      });
      stream.on('data', (chunk) => {
        upload.size += chunk.length;
        if (upload.headSize < kHeadBytes) {
          upload.head.push(chunk);
          upload.headSize += chunk.length;
        }
      });
      stream.on('limit', () => {
        upload.truncated = true;
      });
      stream.pipe(upload.out);
    });
    busboy.on('error', () => answer(400, { error: 'malformed form' }));
    busboy.on('close', async () => {
      if (answered) return;
      if (!upload) return answer(400, { error: 'an image file in sampleFile is required' });
      if (upload.truncated || upload.size > maxBytes) return answer(413, { error: 'image too large' });
      const head = Buffer.concat(upload.head);
      const { magic } = upload.kind;
      if (head.length < magic.length || !head.subarray(0, magic.length).equals(magic)) return answer(400, { error: 'not an image' });
      const size = declaredSize(head);
      const limit = this.limits.uploadMaxDimension;
      if (!size || size.width < 1 || size.height < 1) return answer(400, { error: 'not an image' });
      if (size.width > limit || size.height > limit) return answer(400, { error: `picture larger than ${limit}x${limit}` });
      if (!(await upload.written)) return answer(500, { error: 'could not store the image' });
      const name = `uploads/${crypto.randomUUID()}${upload.kind.ext}`;
      fs.rename(upload.tmp, path.join(this.hub.settings.imageDir, name), (err) => {
        if (err) return answer(500, { error: 'could not store the image' });
        upload.kept = true;
        this.stored += upload.size;
        this.awaitClaim(name, upload.size);
        this.hub.log('picture stored', name, upload.size, 'bytes');
        answer(200, { image: name });
      });
    });
    req.on('aborted', () => answer(400, { error: 'upload aborted' }));
    req.pipe(busboy);
  }
}

module.exports = { Uploads, declaredSize };
