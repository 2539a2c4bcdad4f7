'use strict';
// The local certificate authority and the server certificate it signs, made with the openssl
// program at first start. The client trusts the authority through its "caFile" setting; the
// certificate names 127.0.0.1, localhost and the public host. Made in a scratch folder and
// renamed into place, so servers starting at once never read half-written files.
const fs = require('fs');
const path = require('path');
const net = require('net');
const { execFileSync } = require('child_process');

function openssl(args, cwd) {
  execFileSync('openssl', args, { cwd, stdio: ['ignore', 'ignore', 'pipe'] });
}

function altNames(hosts) {
  const names = new Set(['IP:127.0.0.1', 'DNS:localhost']);
  for (const h of hosts) if (h) names.add(net.isIP(h) ? `IP:${h}` : `DNS:${h}`);
  return [...names].join(',');
}

function makeAuthority(dir, hosts) {
  const key = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  openssl(['req', '-x509', ...key, '-keyout', 'ca-key.pem', '-out', 'ca.pem', '-days', '3650',
    '-subj', '/CN=cardgame local authority',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign,cRLSign'], dir);
  openssl(['req', ...key, '-keyout', 'server-key.pem', '-out', 'server.csr', '-subj', '/CN=cardgame local server'], dir);
  fs.writeFileSync(path.join(dir, 'server.ext'),
    `subjectAltName=${altNames(hosts)}\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n`);
  openssl(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca-key.pem', '-CAcreateserial',
    '-out', 'server.pem', '-days', '825', '-extfile', 'server.ext'], dir);
  fs.writeFileSync(path.join(dir, 'names'), altNames(hosts));
  for (const f of ['ca-key.pem', 'server-key.pem']) fs.chmodSync(path.join(dir, f), 0o600);
}

// {caFile, cert, key} of the folder, made first when missing or made for other host names.
function localCertificates(tlsDir, hosts) {
  const wanted = altNames(hosts);
  const names = path.join(tlsDir, 'names');
  const ready = () => fs.existsSync(names) && fs.readFileSync(names, 'utf8') === wanted;
  if (!ready()) {
    fs.mkdirSync(path.dirname(tlsDir), { recursive: true });
    const scratch = fs.mkdtempSync(path.join(path.dirname(tlsDir), '.tls-'));
    try {
      makeAuthority(scratch, hosts);
      if (fs.existsSync(tlsDir) && !ready()) {
        // Made for other names: the old authority goes (clients must take the new CA file).
        const old = `${tlsDir}.old-${process.pid}`;
        fs.renameSync(tlsDir, old);
        fs.rmSync(old, { recursive: true, force: true });
      }
      // Fails when the folder exists: another server made it at the same moment, and its
      // authority is the one every client of this folder trusts.
      fs.renameSync(scratch, tlsDir);
    } catch (e) {
      fs.rmSync(scratch, { recursive: true, force: true });
      if (!ready()) throw e;
    }
  }
  return {
    caFile: path.join(tlsDir, 'ca.pem'),
    cert: fs.readFileSync(path.join(tlsDir, 'server.pem')),
    key: fs.readFileSync(path.join(tlsDir, 'server-key.pem')),
  };
}

module.exports = { localCertificates };
