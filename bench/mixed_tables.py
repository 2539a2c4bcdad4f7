#!/usr/bin/env python3
"""Processor per bot of several kinds at the same tables: the kinds (a headless build's binary,
or "node" for the Node socket.io-client bot) alternate as the bots start, 16 to a local server,
so every kind meets the same games at the same moments. Each bot's processor time is read from
/proc over one window, from a third of the play time to its end, for the bots seated when it
opened. Prints a line a kind and each headless kind's ratio to Node; asserts nothing.

  python3 bench/mixed_tables.py --seconds 90 --bots 96 BEFORE/cardgame-headless build/default/src/app/cardgame-headless node
"""
import argparse
import os
import signal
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
    timeout = ["--timeout", str(a.seconds + 3600)]  # they end by themselves only if this script dies
    procs = []
    for i in range(a.bots):
        kind = i % len(a.kinds)
        server = servers[i // a.per_server]
        if a.kinds[kind] == "node":
            proc, stats = b.node_bot(logs, f"bot-{i}", server, 1000000, extra=timeout, tls=True)
        else:
            proc, stats = b.headless_bot(a.kinds[kind], logs, f"bot-{i}", server, 1000000, timeout)
        procs.append((kind, time.monotonic(), proc, stats))
    time.sleep(a.seconds / 3)
    t1, first = time.monotonic(), [b.cpu_ticks(p.proc.pid) for _, _, p, _ in procs]
    time.sleep(a.seconds * 2 / 3)
    t2, last = time.monotonic(), [b.cpu_ticks(p.proc.pid) for _, _, p, _ in procs]
    for _, _, p, _ in procs:
        if p.alive():
            p.proc.send_signal(signal.SIGTERM)
    for _, _, p, _ in procs:
        p.stop()
    for server in servers:
        server.stop()
    tick = os.sysconf("SC_CLK_TCK")
    medians = {}
    for k, name in enumerate(a.kinds):
        shares, turns = [], []
        for i, (kind, spawned, _, path) in enumerate(procs):
            s = b.read_json(path)
            if kind != k or not s or first[i] is None or last[i] is None:
                continue
            if s.get("seatedSeconds", -1) > 0 and spawned + s["seatedSeconds"] < t1:
                shares.append((last[i] - first[i]) / tick / (t2 - t1))
                turns.append(len(s.get("answerMs", [])))
        if not shares:
            print(f"{name}: no bot was seated when the window opened")
            continue
        medians[name] = statistics.median(shares)
        print(f"{name}: processor per bot median {100 * medians[name]:.3f} % of a core over {len(shares)} "
              f"seated bots and {t2 - t1:.0f} s; turns answered per bot median {statistics.median(turns)}")
    if "node" in medians:
        for name, share in medians.items():
            if name != "node":
                print(f"{name} / node: {share / medians['node']:.3f}")


if __name__ == "__main__":
    main()
