#!/usr/bin/env python3
"""Processor per bot of several kinds at the same tables: the kinds (a headless build's binary,
or "node" for the Node socket.io-client bot) alternate as the bots start, 16 to a local server,
so every kind meets the same games at the same moments. Each bot's processor time is read from
/proc over one window (`bench.play_and_stop`), from a third of the play time to its end, for the
bots seated when it opened. Prints a line a kind and each headless kind's ratio to Node; asserts
nothing.

  python3 bench/mixed_tables.py --seconds 90 --bots 96 BEFORE/cardgame-headless build/default/src/app/cardgame-headless node
"""
import argparse
import statistics
import time

import bench as b
from bench import e


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--seconds", type=int, default=90, help="play time after the last bot started")
    p.add_argument("--bots", type=int, default=96)
    p.add_argument("--per-server", type=int, default=16)
    p.add_argument("kinds", nargs="+")
    a = p.parse_args()
    e.require_node(b.ROOT)
    e.require_test_packages(b.ROOT)
    logs = e.make_log_dir("mixed-")
    servers = [b.server_of_its_own(logs, f"server-{i}", {"ROBOT_WAIT": "0.5", "TURN_TIME": "6"})
               for i in range((a.bots + a.per_server - 1) // a.per_server)]
    procs, spawned, kinds = [], [], []
    for i in range(a.bots):
        kind = i % len(a.kinds)
        server = servers[i // a.per_server]
        spawned.append(time.monotonic())
        kinds.append(kind)
        if a.kinds[kind] == "node":
            procs.append(b.node_bot(logs, f"bot-{i}", server, 1000000, extra=b.bot_timeout(a.seconds), tls=True))
        else:
            procs.append(b.headless_bot(a.kinds[kind], logs, f"bot-{i}", server, 1000000, b.bot_timeout(a.seconds)))
    stats, shares, window, _, _ = b.play_and_stop(procs, spawned, a.seconds)
    for server in servers:
        server.stop()
    # A bot's share is whole clock ticks (1/100 s) over the window: at a sixtieth of a core's
    # second a tick over 60 s, medians move in steps of 0.017 %, so the means are given too.
    medians, means = {}, {}
    for k, name in enumerate(a.kinds):
        mine = [(shares[i], stats[i]) for i in range(a.bots) if kinds[i] == k and shares[i] is not None]
        if not mine:
            print(f"{name}: no bot was seated when the window opened")
            continue
        medians[name] = statistics.median(x for x, _ in mine)
        means[name] = statistics.mean(x for x, _ in mine)
        turns = statistics.median(len(s.get("answerMs", [])) for _, s in mine)
        print(f"{name}: processor per bot median {100 * medians[name]:.3f} %, mean {100 * means[name]:.3f} % "
              f"of a core over {len(mine)} seated bots and {window:.0f} s; "
              f"turns answered per bot median {turns}")
    if "node" in medians:
        for name in medians:
            if name != "node":
                print(f"{name} / node: {medians[name] / medians['node']:.3f} (medians), "
                      f"{means[name] / means['node']:.3f} (means)")


if __name__ == "__main__":
    main()
