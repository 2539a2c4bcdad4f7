#!/usr/bin/env python3
"""One bot plays through a TCP proxy while the proxy first stalls all traffic (no pings reach
the client: it must notice the dead transport within the server's pingInterval + pingTimeout and
reconnect), then cuts the connections at random moments, then delays every packet by 300 ms.
Games complete, the bot rejoins its seat through "RJT" and "GT", and no throw is sent twice."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402

PING_INTERVAL = 2.0
PING_TIMEOUT = 2.0


def main():
    a = e.parse_args()
    e.require_node(a.source)
    logs = e.make_log_dir("e2e-proxy-")
    print(f"logs in {logs}", flush=True)
    # Robots fill the other seats quickly; the bot's own connection is the one under test. No
    # first-day bonus: a game that ends during a cut sends the bot back to the lobby, where the wheel
    # would open again at each of the next sign-ins, cuts a few seconds apart, and keep it from playing.
    server = e.DevServer(a.source, logs, env={"ROBOT_WAIT": "0.5", "PING_INTERVAL": str(PING_INTERVAL),
                                              "PING_TIMEOUT": str(PING_TIMEOUT),
                                              "FIRST_LOGIN_DAILY_BONUS": "false"}).start()
    proxy = e.Process(["node", os.path.join(a.source, "tests", "e2e", "tcp_proxy.js"), "0", str(server.port)],
                      name="proxy", log_dir=logs, stdin=True)
    i = proxy.out.wait(r"proxy listening on 127\.0\.0\.1:(\d+)", 10)
    if i is None:
        e.fail("the proxy did not start")
    port = int(proxy.out.texts()[i].rsplit(":", 1)[1])
    # Direct mode through the proxy; 500 is on both the build's and the server's stake ladder.
    flags = ["--direct", f"ws://127.0.0.1:{port}/socket.io/?EIO=4&transport=websocket", "--games", "3", "--stake",
             "500", "--timeout", "400", f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    bot = e.start_bot(a.headless, "bot", logs, flags)
    try:
        run(server, proxy, bot)
    finally:
        bot.stop()
        proxy.stop()
        server.stop()


def run(server, proxy, bot):
    out = bot.out
    if out.wait(r"^turn seat=\d+ mine=yes", 90) is None:
        e.fail(f"the bot never got a turn; last lines: {out.texts()[-10:]} {bot.stderr_text()[-1500:]}")

    # 1. A dead path: nothing moves, the connection stays open.
    mark = len(out.texts())
    proxy.send("stall")
    stalled_at = time.monotonic()
    i = out.wait(r"^reconnecting$", 30, mark)
    if i is None:
        e.fail("the client never noticed the stalled transport")
    noticed = out.lines[i][0] - stalled_at
    window = PING_INTERVAL + PING_TIMEOUT
    print(f"stall noticed after {noticed:.2f} s (window {window:.1f} s)", flush=True)
    # The indicator follows the transport's end by at most a frame and the indicator's own check.
    e.check(noticed <= window + 1.0, f"the dead transport was noticed within pingInterval + pingTimeout (+1 s)")
    proxy.send("pass")
    if out.wait(r"^rejoined table=", 40, mark) is None:
        e.fail(f"no rejoin after the stall; last lines: {out.texts()[-10:]}")
    e.check(True, "after the stall the bot signed in again and rejoined its seat (RJT, then GT)")
    if out.wait(r"^seated table=.* state=", 20, mark) is None:
        e.fail("no table state after the rejoin")

    # 2. Cuts at random moments, for the rest of this game and the next.
    games_before = out.count(r"^result ")
    mark = len(out.texts())
    # Cuts 3 to 8 s apart. A player away when a game ends loses the seat, so the bot missed that
    # result and sat down at a new table; with cuts 2 to 6 s apart this sometimes repeated until
    # the boots had taken its chips, and no result ever reached it.
    proxy.send("chaos 3 8")
    if out.wait(r"^result ", 240, mark) is None:
        e.fail(f"no game finished under random cuts; last lines: {out.texts()[-10:]}")
    cuts = proxy.out.count(r"^cut ")
    e.check(cuts > 0, f"the proxy cut the connection {cuts} times")
    e.check(out.count(r"^reconnecting$") >= 2, "the bot reconnected after cuts")

    # 3. Every packet 300 ms late, for a whole game.
    proxy.send("delay 300")
    code = bot.wait_exit(300)
    if code != 0:
        e.fail(f"the bot ended with {code}: {bot.stderr_text()[-2000:]}")
    e.check(True, "three games completed through stalls, cuts and delays (exit 0)")
    results = out.count(r"^result ")
    e.check(results >= 3 and results > games_before, f"{results} results seen")
    stats = [t for t in out.texts() if t.startswith("stats ")]
    e.check(stats and " duplicate-throws=0 " in stats[-1], "no throw was sent twice")
    e.check(out.count(r"^bot throw ") > 0, "the bot threw cards itself")
    # Nothing lost: the balance the bot was last told is the one the server keeps.
    chips = [t for t in out.texts() if t.startswith("chips chips=") or " chips=" in t and t.startswith("result ")]
    me = [t for t in out.texts() if t.startswith("signed in ")][-1].split()[2].split("=")[1]
    stored = server.chips_of().get(me)
    last = chips[-1].rsplit("chips=", 1)[1] if chips else None
    e.check(last is not None and stored is not None and int(float(last)) == stored,
            f"the bot's last balance ({last}) is the server's ({stored})")


if __name__ == "__main__":
    main()
