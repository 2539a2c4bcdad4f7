'use strict';
// AES-CBC with PKCS#7 padding and Base64 text, the same key and IV for every message.
const crypto = require('crypto');

function asciiBytes(text) {
  return Buffer.from(Array.from(text, (ch) => (ch.charCodeAt(0) < 128 ? ch.charCodeAt(0) : 0x3f)));
}

class Cipher {
  constructor(keyString, ivString) {
    this.key = asciiBytes(keyString);
    this.iv = asciiBytes(ivString);
    if (![16, 24, 32].includes(this.key.length)) throw new Error('cipher key must be 16, 24 or 32 characters');
    if (this.iv.length !== 16) throw new Error('cipher IV must be 16 characters');
    this.algorithm = `aes-${this.key.length * 8}-cbc`;
  }

  encrypt(plainText) {
    const c = crypto.createCipheriv(this.algorithm, this.key, this.iv);
    return Buffer.concat([c.update(plainText, 'utf8'), c.final()]).toString('base64');
  }

  // Throws on text that is not Base64 of a whole number of blocks or does not unpad.
  decrypt(cipherText) {
    if (typeof cipherText !== 'string' || cipherText === '' || !/^[A-Za-z0-9+/]*={0,2}$/.test(cipherText)) {
      throw new Error('cipher text is not Base64');
    }
    const d = crypto.createDecipheriv(this.algorithm, this.key, this.iv);
    let text = Buffer.concat([d.update(Buffer.from(cipherText, 'base64')), d.final()]).toString('utf8');
    if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    return text;
  }
}

module.exports = { Cipher };
