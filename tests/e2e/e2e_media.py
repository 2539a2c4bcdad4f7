#!/usr/bin/env python3
"""Three headless clients at one table of the local server, with voice and video through a Janus
the test starts (scripts/janus.sh) and test sources: each receives pictures and sound of the other
two; the third turns its picture and sound off and the others' pictures of it stop and its sound
goes silent; then it quits and the others see it go offline. Skips (77) without Janus."""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402

MUTE_AFTER = 15  # seconds into the call: time for everyone to be received first
LINE = re.compile(r"^media uid=(\d+) frames=(\d+) peak=([\d.]+) video=(\w+) sound=(\w+)$")


def main():
    a = e.parse_args()
    e.require_node(a.source)
    e.require_program("janus")
    logs = e.make_log_dir("e2e-media-")
    print(f"logs in {logs}", flush=True)
    janus = e.Process([os.path.join(a.source, "scripts", "janus.sh")], name="janus", log_dir=logs)
    bots = []
    server = None
    try:
        i = janus.out.wait(r"^janus http://", 20)
        if i is None:
            e.fail(f"Janus did not start: {janus.stderr_text()[-1500:]}")
        url = janus.out.texts()[i].split()[1]
        server = e.DevServer(a.source, logs, env={"JANUS_URL": url}).start()
        flags = server.client_flags() + ["--games", "3", "--seats", "4", "--stake", "100", "--timeout", "300",
                                         "--media", f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
        for n in range(3):
            extra = ["--mute-media-after", str(MUTE_AFTER)] if n == 2 else []
            bots.append(e.start_bot(a.headless, f"bot{n}", logs, flags + extra))
            time.sleep(1.0)  # one after the other: all three at the same table
        run(bots)
    finally:
        for b in bots:
            b.stop()
        if server:
            server.stop()
        janus.stop()


def media_lines(bot, after_time=0.0):
    """(time, uid, frames, peak, video, sound) of the bot's media lines since after_time."""
    out = []
    with bot.out.cond:
        lines = list(bot.out.lines)
    for t, text in lines:
        m = LINE.match(text)
        if m and t >= after_time:
            out.append((t, int(m.group(1)), int(m.group(2)), float(m.group(3)), m.group(4), m.group(5)))
    return out


def wait_until(cond, timeout, what, bots):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if cond():
            e.check(True, what)
            return
        time.sleep(0.2)
    e.fail(f"{what}: not within {timeout} s; last lines: " + " | ".join(str(b.out.texts()[-6:]) for b in bots))


def run(bots):
    seats = []
    for n, b in enumerate(bots):
        i = b.out.wait(r"^seated table=", 60)
        if i is None:
            e.fail(f"bot{n} was not seated: {b.out.texts()[-8:]} {b.stderr_text()[-1500:]}")
        seats.append(b.out.texts()[i])
    tables = {s.split()[1] for s in seats}
    e.check(len(tables) == 1, f"the three clients sit at one table ({seats})")
    uids = [int(re.search(r" seat=(-?\d+)", s).group(1)) + 1 for s in seats]
    e.check(all(u > 0 for u in uids) and len(set(uids)) == 3, f"each has its own user number {uids}")

    def receives(n, uid, since=0.0):
        """The bot n took in pictures of uid and heard its tone on one line."""
        return any(u == uid and f > 0 and p > 0.05 for _, u, f, p, _, _ in media_lines(bots[n], since))

    wait_until(lambda: all(receives(n, uids[m]) for n in range(3) for m in range(3) if m != n), MUTE_AFTER + 10,
               "each client receives pictures and sound of the other two", bots)

    i = bots[2].out.wait(r"^media muted$", MUTE_AFTER + 30)
    if i is None:
        e.fail(f"bot2 never muted: {bots[2].out.texts()[-8:]}")
    muted_at = bots[2].out.lines[i][0]
    settle = muted_at + 3.0  # the mute reaches the others; the last pictures in flight are taken in
    quiet = lambda n: [x for x in media_lines(bots[n], settle) if x[1] == uids[2]]  # noqa: E731
    wait_until(lambda: len(quiet(0)) >= 3 and len(quiet(1)) >= 3, 15, "the others keep receiving the muted user", bots)
    for n in (0, 1):
        lines = quiet(n)
        e.check(all(f == 0 for _, _, f, _, _, _ in lines), f"bot{n} takes in no picture of the muted user")
        e.check(all(p < 0.01 for _, _, _, p, _, _ in lines), f"bot{n} hears silence from the muted user")
        e.check(all(v == "off" and s == "off" for _, _, _, _, v, s in lines), f"bot{n} shows the user as muted")
        e.check(receives(n, uids[1 - n], settle), f"bot{n} still receives the other unmuted user")

    gone = time.monotonic()
    bots[2].stop()
    for n in (0, 1):
        i = bots[n].out.wait(rf"^media offline uid={uids[2]}$", 20)
        if i is None:
            e.fail(f"bot{n} never saw user {uids[2]} go offline: {bots[n].out.texts()[-8:]}")
        e.check(bots[n].out.lines[i][0] >= gone, f"bot{n} sees the user who quit go offline")
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
