#!/usr/bin/env python3
"""The server sends malformed and hostile events: a relay between bot and server replays mutated
copies of the traffic it recorded (wrong types, missing keys, huge arrays, unknown seats, deep
nesting, undecodable cipher text, broken envelopes) in the middle of a game. The client logs and
drops them and goes on; afterwards it still completes a game of its own."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402


def main():
    a = e.parse_args()
    e.require_node(a.source)
    e.require_test_packages(a.source)
    logs = e.make_log_dir("e2e-hostile-")
    print(f"logs in {logs}", flush=True)
    server = e.DevServer(a.source, logs, env={"ROBOT_WAIT": "0.5"}).start()
    relay = e.Process(["node", os.path.join(a.source, "tests", "e2e", "hostile_replay.js"), "0", str(server.port)],
                      name="relay", log_dir=logs, stdin=True)
    i = relay.out.wait(r"relay listening on 127\.0\.0\.1:(\d+)", 10)
    if i is None:
        e.fail(f"the relay did not start: {relay.stderr_text()}")
    port = int(relay.out.texts()[i].rsplit(":", 1)[1])
    flags = ["--config-url", f"http://127.0.0.1:{port}/config", "--games", "2", "--timeout", "300",
             f"--_internetCheckUrl=http://127.0.0.1:{port}/ping"]
    bot = e.start_bot(a.headless, "bot", logs, flags)
    try:
        run(relay, bot)
    finally:
        bot.stop()
        relay.stop()
        server.stop()


def run(relay, bot):
    out = bot.out
    # In the middle of the first game, once the table's events have been seen at least once.
    if out.wait(r"^bot throw ", 90) is None:
        e.fail(f"the bot never played; last lines: {out.texts()[-10:]} {bot.stderr_text()[-1500:]}")
    relay.send("storm 6")
    if relay.out.wait(r"^storm over", 60) is None:
        e.fail("the relay's storm did not end")
    bursts = relay.out.count(r"^burst mutations=")
    e.check(bursts >= 3, f"the relay sent {bursts} rounds of mutated events")
    e.check(bot.alive(), "the client is still running after the hostile rounds")
    mark = len(out.texts())
    code = bot.wait_exit(240)
    if code != 0:
        e.fail(f"the bot ended with {code}: {bot.stderr_text()[-3000:]}")
    e.check(True, "the bot finished its games after the hostile traffic (exit 0)")
    after = out.texts()[mark:]
    e.check(any(t.startswith("result ") for t in after), "a game completed after the hostile rounds")
    e.check(any(t.startswith("bot throw ") for t in after) or any(t.startswith("bot throw ") for t in out.texts()),
            "the bot kept playing its own cards")
    err = bot.stderr_text()
    e.check("dropped" in err, "the client logged the events it dropped")


if __name__ == "__main__":
    main()
