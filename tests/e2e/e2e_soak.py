#!/usr/bin/env python3
"""A soak: one bot plays against robots for a while (a minute in CI, 10 minutes with --minutes 10,
an hour by hand with --long); its peak memory after the first game and at the end are printed."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402


def extra(p):
    p.add_argument("--minutes", type=float, default=1.0)


def main():
    a = e.parse_args(extra)
    e.require_node(a.source)
    minutes = 60.0 if a.long else a.minutes
    logs = e.make_log_dir("e2e-soak-")
    print(f"logs in {logs}; soak of {minutes:g} minutes", flush=True)
    server = e.DevServer(a.source, logs, env={"ROBOT_WAIT": "0.5"}).start()
    flags = server.client_flags() + ["--games", "1000000", "--timeout", str(int(minutes * 60)),
             f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    bot = e.start_bot(a.headless, "bot", logs, flags)
    try:
        code = bot.wait_exit(minutes * 60 + 60)
        # The run ends by its time limit: that exit is the expected one (1, "timed out").
        err = bot.stderr_text()
        if code is None or "timed out after" not in err:
            e.fail(f"the soak did not run its time (exit {code}): {err[-2000:]}")
        stats = [t for t in bot.out.texts() if t.startswith("stats ")]
        e.check(bool(stats), "the bot printed its figures")
        m = re.search(r"peak-kib-first-game=(\d+) peak-kib-end=(\d+)", stats[-1])
        results = bot.out.count(r"^result ")
        e.check(results >= 1, f"{results} games played")
        e.check("ERROR: LeakSanitizer" not in err and "AddressSanitizer" not in err, "no sanitizer report")
        print(f"SOAK minutes={minutes:g} games={results} peak-kib-first-game={m.group(1)} peak-kib-end={m.group(2)}",
              flush=True)
    finally:
        bot.stop()
        server.stop()


if __name__ == "__main__":
    main()
