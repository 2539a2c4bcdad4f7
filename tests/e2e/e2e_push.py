#!/usr/bin/env python3
"""Analytics and push end to end. A bot plays a game while the analytics endpoint refuses; once it
takes events again, every event of that game arrives exactly once and in order. Then the same
client runs in the background with its game link down (not in the game): a buddy request for its
player arrives over the push stream as a desktop notification on a test session bus, the click on
it is answered, and when the game link comes up the client opens the buddy requests."""
import json
import os
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402

SYSTEM_PYTHON = "/usr/bin/python3"


def http(port, method, path):
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method, data=b"" if method == "POST" else None)
    with urllib.request.urlopen(req, timeout=5) as r:
        return json.loads(r.read())


def proxy(listen_port, target_port, stop):
    """Forwards connections on listen_port to the server (the way to the game server coming back)."""
    srv = socket.socket()
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", listen_port))
    srv.listen(8)
    srv.settimeout(0.5)

    def pipe(a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except OSError:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    while not stop.is_set():
        try:
            client, _ = srv.accept()
        except socket.timeout:
            continue
        upstream = socket.create_connection(("127.0.0.1", target_port))
        threading.Thread(target=pipe, args=(client, upstream), daemon=True).start()
        threading.Thread(target=pipe, args=(upstream, client), daemon=True).start()
    srv.close()


def main():
    a = e.parse_args()
    e.require_node(a.source)
    if not shutil.which("dbus-daemon") or subprocess.run([SYSTEM_PYTHON, "-c", "import dbus, gi"]).returncode != 0:
        print("SKIP: dbus-daemon or python3-dbus/python3-gi missing")
        sys.exit(e.SKIP)
    logs = e.make_log_dir("e2e-push-")
    print(f"logs in {logs}", flush=True)
    bus_dir = os.path.join(logs, "bus")
    os.makedirs(bus_dir)
    bus_address = f"unix:path={bus_dir}/socket"
    dbus = e.Process(["dbus-daemon", "--session", "--nofork", f"--address={bus_address}", "--print-address"],
                     name="dbus", log_dir=logs)
    if dbus.out.wait(r"unix:", 10) is None:
        e.fail("the test session bus did not start")
    bus_env = {"DBUS_SESSION_BUS_ADDRESS": bus_address}
    notifier = e.Process([SYSTEM_PYTHON, os.path.join(a.source, "tests", "e2e", "fake_notifier.py")], env=bus_env,
                         name="notifier", log_dir=logs)
    server = e.DevServer(a.source, logs, env={"TEST_HOOKS": "1", "ROBOT_WAIT": "1"}).start()
    stop = threading.Event()
    clients = []
    try:
        e.check(notifier.out.wait(r'"ready"', 10) is not None, "the test notification service is on the bus")
        port = server.port
        services = [f"--_analyticsUrls[0]=http://127.0.0.1:{port}/analytics", f"--_pushUrls[0]=http://127.0.0.1:{port}/push",
                    f"--_internetCheckUrl=http://127.0.0.1:{port}/ping"]
        http(port, "POST", "/analytics/refuse?on=1")
        bot = e.start_bot(a.headless, "player", logs, ["--config-url", server.config_url(), "--games", "1", "--seats", "4",
                                                       "--timeout", "240"] + services)
        clients.append(bot)
        e.check(bot.wait_exit(260) == 0, "the bot played a game while the analytics endpoint refused")
        e.check(http(port, "GET", "/analytics/events") == [], "nothing was stored while the endpoint refused")

        # The same install again, in the background and with its game link down.
        http(port, "POST", "/analytics/refuse?on=0")
        link_port = e.free_port()
        data = os.path.join(logs, "player")
        args = [a.headless, "--data-dir", data, "--isDebugLog=false", "--notifications", "--background", "--config-url",
                f"http://127.0.0.1:{link_port}/config"] + services
        away = e.Process(args, env=bus_env, name="away", log_dir=logs)
        clients.append(away)
        deadline = time.monotonic() + 60
        events = []
        while time.monotonic() < deadline:
            events = http(port, "GET", "/analytics/events")
            if any(ev["name"] == "normal" for ev in events):
                break
            time.sleep(0.5)
        seqs = [ev["seq"] for ev in events]
        e.check(any(ev["name"] == "normal" for ev in events), "the queued table event arrived once the endpoint took events")
        e.check(seqs == sorted(set(seqs)), "every queued event arrived once, in order")
        e.check(len({ev["install"] for ev in events}) == 1, "all from the one install")

        # A buddy request for the player, who is not in the game.
        me = None
        for _ in range(40):
            import sqlite3
            with sqlite3.connect(server.db_path) as db:
                row = db.execute("SELECT player FROM push_tokens WHERE player != ''").fetchone()
            if row:
                me = row[0]
                break
            time.sleep(0.25)
        e.check(me is not None, "the login bound the push token to the player")
        time.sleep(2)  # the stream opens
        asker = subprocess.run(["node", "-e", ASK, str(port), me], cwd=os.path.join(a.source, "devserver"),
                               capture_output=True, text=True, timeout=30)
        e.check(asker.returncode == 0, f"another player asked to be a buddy ({asker.stderr.strip()})")
        e.check(notifier.out.wait(r'"summary": "Buddy request"', 20) is not None,
                "the request arrived as a desktop notification on the session bus")
        e.check(notifier.out.wait(r'"clicked"', 10) is not None, "the notification was clicked")
        threading.Thread(target=proxy, args=(link_port, port, stop), daemon=True).start()
        deadline = time.monotonic() + 40
        opened = False
        while time.monotonic() < deadline and not opened:
            opened = "push: opening buddyRequest" in away.stderr_text()
            time.sleep(0.5)
        e.check("push: notification clicked: buddyRequest" in away.stderr_text(), "the client took the click")
        e.check(opened, "with the game link back, the client opened the buddy requests")
    finally:
        stop.set()
        for c in clients:
            c.stop()
        server.stop()
        notifier.stop()
        dbus.stop()
    print("PASS", flush=True)


# Signs in as a new guest and asks the player named on the command line to be a buddy.
ASK = r"""
const { io } = require('socket.io-client');
const [port, buddy] = process.argv.slice(1);
const s = io(`http://127.0.0.1:${port}`, { transports: ['websocket'] });
const { Cipher } = require('./src/cipher');
const { loadSettings } = require('./src/settings');
const settings = loadSettings({}, {});
const cipher = settings.IS_DEV_MODE === true ? null : new Cipher(settings.encKey, settings.encIv);
const send = (en, data, token = '') => {
  const env = { en, did: 'asker-device', token, data };
  s.emit('req', cipher ? { data: cipher.encrypt(JSON.stringify(env)) } : env);
};
s.on('res', (arg) => {
  const env = cipher ? JSON.parse(cipher.decrypt(arg.data)).data : arg.data;
  if (env.en === 'GAME_LOGIN') send('addBuddy', { BuId: buddy }, env.token);
  if (env.en === 'addBuddy') { s.close(); process.exit(env.status === 'success' ? 0 : 1); }
});
s.on('connect', () => send('GAME_LOGIN', { un: 'Asker', ult: 'guest', DeviceId: 'asker-device', SerialNumber: 'asker-device', firebaseTokenId: '' }));
setTimeout(() => process.exit(2), 20000);
"""

if __name__ == "__main__":
    main()
