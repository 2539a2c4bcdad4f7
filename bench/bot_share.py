#!/usr/bin/env python3
"""Processor share of one playing bot of each kind, side by side in one run: for every row one
local server and `--copies` bots on it (a bot a process), all started together, played for
`--seconds`; the share counts from the bot's first table on (start-up left out). Prints a table;
asserts nothing. Pin it (taskset) to keep it off other work: its servers and bots inherit that.
The Node bots speak wss://, as the game client does; `--node wss,ws` adds a row of them in clear.

  taskset -c 8-14 python3 bench/bot_share.py --seconds 60 --builds now=build/default
"""
import argparse
import os
import statistics
import time

import bench as b

e = b.e


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--builds", default=f"now={os.path.join(b.ROOT, 'build', 'default')}",
                   help="label=build folder,... (each gives a headless row)")
    p.add_argument("--seconds", type=int, default=60)
    p.add_argument("--copies", type=int, default=1, help="bots of a row, each on its own server")
    p.add_argument("--headless-flag", dest="extra", action="append", default=[])
    p.add_argument("--node", default="wss",
                   help="the Node bots' transports, e.g. wss,ws: wss as the game speaks, ws in clear")
    a = p.parse_args()
    e.require_node(b.ROOT)
    e.require_test_packages(b.ROOT)
    logs = e.make_log_dir("share-")
    rows = [(label, os.path.join(folder, "src", "app", "cardgame-headless"))
            for label, folder in (x.split("=", 1) for x in a.builds.split(","))]
    rows += [(f"Node {t}", None) for t in a.node.split(",")]
    started = []
    for label, binary in rows:
        for i in range(a.copies):
            name = f"share-{label.replace(' ', '-')}-{i}"
            server = b.server_of_its_own(logs, f"server-{name}", {"ROBOT_WAIT": "0.5", "TURN_TIME": "6"})
            flags = ["--timeout", str(a.seconds)]
            if binary:
                proc, stats = b.headless_bot(binary, logs, name, server, 1000000, flags + a.extra)
            else:
                proc, stats = b.node_bot(logs, name, server, 1000000, extra=flags, tls=label.endswith("wss"))
            started.append((label, server, proc, stats))
    print(f"logs in {logs}; pids: " + ", ".join(f"{label} {proc.proc.pid}" for label, _, proc, _ in started),
          flush=True)
    time.sleep(a.seconds + 5)
    for _, server, proc, _ in started:
        proc.stop()
        server.stop()
    print("\n| bot | frames | turns answered, slowest answer | processor, % of a core |")
    print("|---|---|---|---|")
    for label, _ in rows:
        stats = [b.read_json(path) or {} for lab, _, _, path in started if lab == label]
        shares = [x for x in (b.seated_share(s) for s in stats) if x is not None]
        answers = [x for s in stats for x in s.get("answerMs", [])]
        frames = sum(s.get("frames", 0) for s in stats)
        print(f"| {label} | {frames if frames else '-'} | {len(answers)}, "
              f"{max(answers) if answers else float('nan'):.1f} ms | "
              f"{100 * statistics.median(shares) if shares else float('nan'):.3f} (median of {len(shares)}) |")


if __name__ == "__main__":
    main()
