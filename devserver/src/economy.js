'use strict';
// Chip packs, the desktop test payment service and its receipts, the prize shop, its orders and
// withdrawals. Amounts and prices are the server's: a request names a pack, a product or an
// option, never the chips it moves.
//
// Decision: the test payment service signs receipts with an Ed25519 key of its own and the game
// server holds only the public half, as it would with a real store; a receipt is credited once
// (its id is the primary key of `purchases`), to the account it names.
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { RequestError, integer, isPlainObject } = require('./session');

const kShopPictureDir = path.resolve(__dirname, '..', 'shop');

// The courier's needs, in the order the client checks them; limits in characters.
const kAddressFields = [
  ['full_name', 80],
  ['country', 56],
  ['address', 200],
  ['city', 80],
  ['state', 80],
  ['postal_code', 12],
  ['telephone', 16],
];
// Postal codes of the countries whose usual shape we know; any other country takes any code.
const kPostalShapes = [
  [['india', 'in', 'bharat'], /^\d{6}$/],
  [['united states', 'usa', 'us', 'united states of america'], /^\d{5}(-\d{4})?$/],
  [['united kingdom', 'uk', 'gb', 'great britain', 'england'], /^[A-Z]{1,2}\d[A-Z\d]? ?\d[A-Z]{2}$/i],
  [['canada', 'ca'], /^[A-Z]\d[A-Z] ?\d[A-Z]\d$/i],
  [['germany', 'de', 'france', 'fr'], /^\d{5}$/],
  [['australia', 'au'], /^\d{4}$/],
];

// The field that a courier could not use, or null: every field filled, within its limit, the
// telephone digits with an optional leading +, the postal code of the country's shape.
function addressFault(data) {
  for (const [key, limit] of kAddressFields) {
    const v = data[key];
    if (typeof v !== 'string' || v.trim() === '') return `Please enter ${key.replace('_', ' ')}!`;
    if ([...v].length > limit) return `The ${key.replace('_', ' ')} is too long.`;
  }
  if (!/^\+?\d{6,15}$/.test(data.telephone.trim())) return 'Please enter a telephone number of digits.';
  const country = data.country.trim().toLowerCase();
  const shape = kPostalShapes.find(([names]) => names.includes(country));
  if (shape && !shape[1].test(data.postal_code.trim())) return 'Please enter the postal code of your country.';
  return null;
}

class PaymentService {
  constructor() {
    const { publicKey, privateKey } = crypto.generateKeyPairSync('ed25519');
    this.privateKey = privateKey;
    this.publicKey = publicKey;
  }

  // A receipt: base64url(JSON) "." base64url(signature).
  issue(fields) {
    const body = Buffer.from(JSON.stringify({ rid: crypto.randomUUID(), at: Date.now(), test: true, ...fields }));
    const signature = crypto.sign(null, body, this.privateKey);
    return `${body.toString('base64url')}.${signature.toString('base64url')}`;
  }
}

// The receipt's fields when the key signed it; null for anything altered, foreign or malformed.
function readReceipt(receipt, publicKey) {
  if (typeof receipt !== 'string' || receipt.length > 2000) return null;
  const [body, signature, extra] = receipt.split('.');
  if (!body || !signature || extra !== undefined) return null;
  const bytes = Buffer.from(body, 'base64url');
  let ok = false;
  try {
    ok = crypto.verify(null, bytes, publicKey, Buffer.from(signature, 'base64url'));
  } catch {
    return null;
  }
  if (!ok) return null;
  try {
    const fields = JSON.parse(bytes.toString('utf8'));
    return isPlainObject(fields) ? fields : null;
  } catch {
    return null;
  }
}

class Economy {
  constructor(hub) {
    this.hub = hub;
    this.payments = new PaymentService();
    // The game server trusts this key only (a real store's public key on a phone build).
    this.storeKey = this.payments.publicKey;
    const db = hub.storage.db;
    db.exec(`
      CREATE TABLE IF NOT EXISTS purchases (
        rid TEXT PRIMARY KEY,
        player TEXT NOT NULL,
        product TEXT NOT NULL,
        chips INTEGER NOT NULL,
        price REAL NOT NULL,
        at INTEGER NOT NULL
      );
      CREATE TABLE IF NOT EXISTS shop_products (
        id TEXT PRIMARY KEY,
        position INTEGER NOT NULL,
        description TEXT NOT NULL,
        chip_price INTEGER NOT NULL,
        rdp_price INTEGER NOT NULL,
        images TEXT NOT NULL,
        sizes TEXT NOT NULL,
        colors TEXT NOT NULL
      );
      CREATE TABLE IF NOT EXISTS shop_orders (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        player TEXT NOT NULL,
        shop_id TEXT NOT NULL,
        price INTEGER NOT NULL,
        price_type TEXT NOT NULL,
        product_size TEXT NOT NULL,
        product_color TEXT NOT NULL,
        address TEXT NOT NULL,
        at INTEGER NOT NULL
      );
      CREATE TABLE IF NOT EXISTS withdrawals (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        player TEXT NOT NULL,
        option_id INTEGER NOT NULL,
        chips INTEGER NOT NULL,
        amount INTEGER NOT NULL,
        at INTEGER NOT NULL
      );
    `);
    this.q = {
      purchase: db.prepare('INSERT INTO purchases (rid, player, product, chips, price, at) VALUES (?, ?, ?, ?, ?, ?)'),
      hasPurchase: db.prepare('SELECT 1 FROM purchases WHERE rid = ?'),
      products: db.prepare('SELECT * FROM shop_products ORDER BY position'),
      product: db.prepare('SELECT * FROM shop_products WHERE id = ?'),
      addProduct: db.prepare(`INSERT INTO shop_products (id, position, description, chip_price, rdp_price, images, sizes, colors)
        VALUES (@id, @position, @description, @chip_price, @rdp_price, @images, @sizes, @colors)`),
      order: db.prepare(`INSERT INTO shop_orders (player, shop_id, price, price_type, product_size, product_color, address, at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?)`),
      orders: db.prepare('SELECT * FROM shop_orders WHERE player = ? ORDER BY id'),
      withdrawal: db.prepare('INSERT INTO withdrawals (player, option_id, chips, amount, at) VALUES (?, ?, ?, ?, ?)'),
      spendRdp: db.prepare('UPDATE players SET rdp = rdp - ? WHERE id = ? AND rdp >= ?'),
    };
    if (this.q.products.all().length === 0) {
      (hub.settings.shopProducts || []).forEach((p, position) =>
        this.q.addProduct.run({
          id: p._id,
          position,
          description: p.description,
          chip_price: p.chip_price,
          rdp_price: p.rdp_price,
          images: JSON.stringify(p.image || []),
          sizes: JSON.stringify(p.size || []),
          colors: JSON.stringify(p.colors || []),
        }),
      );
    }
  }

  pack(id) {
    return (this.hub.settings.chipPacks || []).find((p) => p._id === id) || null;
  }

  sendChipPacks(session) {
    session.send('buyChips', { chips: this.hub.settings.chipPacks || [] });
  }

  // ---- the test payment service (HTTP) ----------------------------------------------------------

  // POST /pay/test/purchase {product, account}: a signed receipt for that pack, as a store's
  // purchase sheet would give after the player paid (nothing is charged: test purchases).
  testPurchase(body) {
    if (!isPlainObject(body) || typeof body.product !== 'string' || typeof body.account !== 'string') return null;
    const pack = this.pack(body.product);
    if (!pack || !this.hub.storage.get(body.account)) return null;
    return this.payments.issue({ product: pack._id, account: body.account, chips: pack.chips, price: pack.price });
  }

  route(req, res, urlPath, sendJson) {
    if (urlPath.startsWith('/shop/') && req.method === 'GET') {
      const name = /^\/shop\/([a-z0-9-]+\.png)$/.exec(urlPath);
      const file = name && path.join(kShopPictureDir, name[1]);
      if (!file || !fs.existsSync(file)) {
        sendJson(res, 404, { error: 'not found' });
        return true;
      }
      const bytes = fs.readFileSync(file);
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': bytes.length });
      res.end(bytes);
      return true;
    }
    if (urlPath !== '/pay/test/purchase') return false;
    if (req.method !== 'POST') {
      sendJson(res, 405, { error: 'method not allowed' });
      return true;
    }
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size <= 4096) chunks.push(c);
    });
    req.on('end', () => {
      let body = null;
      try {
        body = size <= 4096 ? JSON.parse(Buffer.concat(chunks).toString('utf8')) : null;
      } catch {
        body = null;
      }
      const receipt = this.testPurchase(body);
      if (!receipt) return sendJson(res, 400, { error: 'unknown product or account' });
      this.hub.log('test purchase', body.account, body.product);
      sendJson(res, 200, { receipt, test: true });
    });
    return true;
  }

  // ---- game requests -----------------------------------------------------------------------------

  verifyPurchase(session, data) {
    const fields = readReceipt(data.receipt, this.storeKey);
    if (!fields || typeof fields.rid !== 'string') throw new RequestError('This receipt is not valid.');
    if (fields.account !== session.playerId) throw new RequestError('This receipt belongs to another account.');
    const pack = this.pack(fields.product);
    if (!pack || pack.chips !== fields.chips) throw new RequestError('This receipt is not valid.');
    if (this.q.hasPurchase.get(fields.rid)) throw new RequestError('This purchase was credited already.');
    const chips = this.hub.storage.grant(session.playerId, 'purchase', pack.chips, fields.rid, () =>
      this.q.purchase.run(fields.rid, session.playerId, pack._id, pack.chips, pack.price, Date.now()),
    );
    this.hub.log('purchase credited', session.playerId, pack._id, pack.chips);
    session.send('verifyPurchase', { _id: pack._id, amount: pack.chips, chips });
    this.hub.balanceChanged(session.playerId, chips);
  }

  shopDetails() {
    const base = `http://${this.hub.settings.publicHost}:${this.hub.port}`;
    return this.q.products.all().map((p) => ({
      _id: p.id,
      description: p.description,
      chip_price: p.chip_price,
      rdp_price: p.rdp_price,
      image: JSON.parse(p.images).map((i) => (/^https?:\/\//.test(i) ? i : `${base}/shop/${i}`)),
      size: JSON.parse(p.sizes),
      colors: JSON.parse(p.colors),
    }));
  }

  buyShopItem(session, data) {
    const product = typeof data.shop_id === 'string' ? this.q.product.get(data.shop_id) : null;
    if (!product) throw new RequestError('This product is not available.');
    const fault = addressFault(data);
    if (fault) throw new RequestError(fault);
    const type = data.price_type;
    if (type !== 'chips' && type !== 'rdp') throw new RequestError('Malformed request: price_type');
    const price = type === 'chips' ? product.chip_price : product.rdp_price;
    if (integer(data, 'price') !== price) throw new RequestError('The price of this product has changed.');
    const sizes = JSON.parse(product.sizes);
    const colors = JSON.parse(product.colors);
    const size = typeof data.product_size === 'string' ? data.product_size : '';
    const color = typeof data.product_color === 'string' ? data.product_color : '';
    if (sizes.length > 0 ? !sizes.includes(size) : size !== '') throw new RequestError('Please choose a size.');
    if (colors.length > 0 ? !colors.includes(color) : color !== '') throw new RequestError('Please choose a colour.');
    const address = JSON.stringify(Object.fromEntries(kAddressFields.map(([key]) => [key, data[key].trim()])));
    const store = () => this.q.order.run(session.playerId, product.id, price, type, size, color, address, Date.now());
    const player = this.hub.storage.get(session.playerId);
    if (type === 'chips') {
      if (player.chips < price) throw new RequestError('You do not have enough chips.');
      const chips = this.hub.storage.spend(player.id, price, store);
      this.hub.balanceChanged(player.id, chips);
    } else {
      this.hub.storage.db.transaction(() => {
        if (this.q.spendRdp.run(price, player.id, price).changes !== 1) throw new RequestError('You do not have enough RDP.');
        store();
      })();
    }
    this.hub.log('shop order', player.id, product.id, type, price);
    session.send('buyShopItem', {});
  }

  withdrawChips(session, data) {
    const id = integer(data, 'id');
    const option = (this.hub.settings.withdrawOptions || []).find((o) => o.id === id);
    if (!option) throw new RequestError('This withdrawal is not available.');
    const player = this.hub.storage.get(session.playerId);
    if (player.chips < option.chips) throw new RequestError('You do not have enough chips.');
    const chips = this.hub.storage.spend(player.id, option.chips, () =>
      this.q.withdrawal.run(player.id, option.id, option.chips, option.amount, Date.now()),
    );
    this.hub.log('withdrawal', player.id, option.id, option.amount);
    session.send('withdrawChips', { id: option.id, amount: option.amount, chips });
    this.hub.balanceChanged(player.id, chips);
  }

  ordersOf(playerId) {
    return this.q.orders.all(playerId);
  }
}

function registerEconomy(hub) {
  const e = hub.economy;
  hub.handle('verifyPurchase', (s, d) => e.verifyPurchase(s, d));
  hub.handle('shopList', (s) => s.send('shopList', { shopDetails: e.shopDetails(), withdrawOptions: hub.settings.withdrawOptions || [] }));
  hub.handle('buyShopItem', (s, d) => e.buyShopItem(s, d));
  hub.handle('withdrawChips', (s, d) => e.withdrawChips(s, d));
}

module.exports = { Economy, registerEconomy, addressFault, readReceipt };
