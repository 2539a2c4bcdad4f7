#!/usr/bin/env python3
"""Four bots play whole games at one table while the local server is killed and started again,
once between games and once in the middle of a game, its store kept. Every bot must show its
network indicator, reconnect, sign in again and play on; nobody crashes; the chips add up."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402

GAMES = 2
BOTS = 4


def main():
    a = e.parse_args()
    e.require_node(a.source)
    logs = e.make_log_dir("e2e-restart-")
    print(f"logs in {logs}", flush=True)
    server = e.DevServer(a.source, logs).start()
    flags = server.client_flags() + ["--games", str(GAMES), "--seats", "4", "--stake", "100",
             "--timeout", "400", f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    bots = [e.start_bot(a.headless, f"bot{i}", logs, flags) for i in range(BOTS)]
    try:
        run(server, bots)
    finally:
        for b in bots:
            b.stop()
        server.stop()


def all_wait(bots, pattern, timeout, after=None):
    end = time.monotonic() + timeout
    for i, b in enumerate(bots):
        if b.out.wait(pattern, max(0.1, end - time.monotonic()), after[i] if after else 0) is None:
            e.fail(f"bot{i} never printed /{pattern}/; last lines: {b.out.texts()[-8:]} {b.stderr_text()[-1500:]}")


def run(server, bots):
    lead = bots[0].out
    all_wait(bots, r"^seated table=", 60)
    e.check(len({b.out.texts()[b.out.wait(r'^seated table=', 1)].split()[1] for b in bots}) == 1,
            "the four bots sit at one table")

    # 1. Between games: right after the first result, during the pause before the next game.
    if lead.wait(r"^result ", 120) is None:
        e.fail(f"no first game; last lines: {lead.texts()[-10:]}")
    # Every bot has the result before the kill: one killed before its result arrived counts a game
    # fewer than the others and waits alone at the table for a game nobody else stays for.
    all_wait(bots, r"^result ", 10)
    mark = [len(b.out.texts()) for b in bots]
    server.kill()
    print("server killed between games", flush=True)
    all_wait(bots, r"^reconnecting$", 20, mark)
    time.sleep(1.5)
    server.start()
    all_wait(bots, r"^signed in ", 40, mark)
    all_wait(bots, r"^connected$", 20, mark)

    # 2. In the middle of a game: after a few cards of the next deal.
    mark = [len(b.out.texts()) for b in bots]
    i = lead.wait(r"^deal cards=", 90, mark[0])
    if i is None:
        e.fail(f"no second deal; last lines: {lead.texts()[-10:]}")
    for _ in range(3):
        i = lead.wait(r"^throw ", 30, i + 1)
        if i is None:
            e.fail("no cards played after the second deal")
    mark = [len(b.out.texts()) for b in bots]
    server.kill()
    print("server killed in the middle of a game", flush=True)
    all_wait(bots, r"^reconnecting$", 20, mark)
    time.sleep(1.5)
    server.start()
    all_wait(bots, r"^signed in ", 40, mark)

    codes = [b.wait_exit(300) for b in bots]
    for i, (b, code) in enumerate(zip(bots, codes)):
        if code != 0:
            e.fail(f"bot{i} ended with {code}: {b.stderr_text()[-2000:]}")
    e.check(all(c == 0 for c in codes), f"every bot finished {GAMES} games and left (exit 0)")
    for i, b in enumerate(bots):
        e.check(b.out.count(r"^reconnecting$") >= 2, f"bot{i} showed its network indicator at both restarts")
        e.check(b.out.count(r"^signed in ") >= 3, f"bot{i} signed in again after both restarts")
        e.check(b.out.count(r"^result ") >= GAMES, f"bot{i} saw {GAMES} results")
        e.check(b.out.count(r"^bot throw ") > 0, f"bot{i} threw cards itself")
        stats = [t for t in b.out.texts() if t.startswith("stats ")]
        e.check(stats and " duplicate-throws=0 " in stats[-1], f"bot{i} sent no throw twice")
    time.sleep(0.5)
    paid_in, paid_out, bonus = server.pot_balance()
    total, players = server.chips_total()
    expected = players * 10000 + bonus - (paid_in - paid_out)
    print(f"chips: accounts={players} total={total} pots in={paid_in} out={paid_out} bonus={bonus}", flush=True)
    e.check(players == len(bots), "one account per bot across the restarts")
    e.check(total == expected, f"the chips add up ({total} == {expected}; pots cut short by a kill are lost)")
    e.check(paid_in - paid_out > 0, "the kill in the middle of a game cut a paid pot short (the test hit a game)")


if __name__ == "__main__":
    main()
