#!/usr/bin/env python3
"""Capacity search: the largest number of bots of each kind (the headless client, the Node
socket.io-client bot; one process a bot) whose turns are all answered within 250 ms, with one
local server per --per-server bots, and the processor time per playing bot. Prints a table;
asserts nothing.

The count doubles from --start until a step fails (or --max), then is halved between the last
count that held and the first that failed, down to --resolution bots (below --start when that
fails). A bot that got no turn in a step counts as one that missed; a step whose bots take the
machine's free memory under 2 GiB is stopped and fails. Every process of the run
(servers and bots) is kept to --cpus, and the load of those cores is given for every step.

  python3 bench/capacity.py --cpus 8-14 --seconds 30 --start 8 --max 512
"""
import argparse
import os
import statistics
import time

import bench as b
from bench import e


def parse_cpus(text):
    cpus = set()
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        cpus.update(range(int(lo), int(hi or lo) + 1))
    return cpus


def busy(cpus):
    """Jiffies (busy, all) of the given cores, from /proc/stat."""
    total = idle = 0
    with open("/proc/stat") as f:
        for line in f:
            name, *v = line.split()
            if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in cpus:
                v = [int(x) for x in v[:8]]
                total += sum(v)
                idle += v[3] + v[4]
    return total - idle, total


def search(a, label, binary, cpus, report):
    tried = {}

    def step(k):
        if k not in tried:
            before = busy(cpus)
            ok, answers, shares, stats, free, window, servers = b.capacity_step(a.logs, label, binary, k, a.seconds,
                                                                                a.per_server, a.extra)
            idle = sum(1 for s in stats if not (s or {}).get("answerMs"))
            refused = sum(1 for s in stats if (s or {}).get("refusals"))
            late = sorted(max(s["answerMs"]) for s in stats if (s or {}).get("answerMs") and max(s["answerMs"]) >= 250)
            after = busy(cpus)
            used = (after[0] - before[0]) / max(1, after[1] - before[1])
            report(f"{label} {k}: {ok}/{k} on time ({idle} without a turn, late bots' slowest "
                   f"{', '.join(f'{x:.0f}' for x in late) or '-'} ms), answers p99 {b.pct(answers, .99):.0f} ms max "
                   f"{max(answers) if answers else 0:.0f} ms over {len(answers)}, processor per bot median "
                   f"{100 * statistics.median(shares) if shares else float('nan'):.2f}% of a core "
                   f"({len(shares)} seated bots over {window:.0f} s, together {sum(shares):.1f} cores; "
                   f"the servers {servers:.2f} cores, {100 * servers / k:.3f}% of a core a bot), "
                   f"cores {a.cpus} {100 * used:.0f}% busy, load {os.getloadavg()[0]:.1f}, "
                   + (f"free memory at least {free / 1048576:.1f} GiB" if free else
                      f"stopped: free memory under {b.MEMORY_FLOOR_KIB / 1048576:.0f} GiB")
                   + (f", {refused} Node bots refused a request" if refused else ""))
            tried[k] = (ok == k, shares)
        return tried[k][0]

    good, bad, k = 0, None, a.start
    while k <= a.max:
        if not step(k):
            bad = k
            break
        good, k = k, k * 2
    while bad is not None and good == 0 and bad > 1:  # the first step failed: look below it
        k = max(1, bad // 2)
        if step(k):
            good = k
        else:
            bad = k
    while bad is not None and bad - good > a.resolution:
        mid = (good + bad) // 2
        if step(mid):
            good = mid
        else:
            bad = mid
    shares = tried[good][1] if good else []
    return good, bad, statistics.median(shares) if shares else float("nan")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(b.ROOT, "build", "default"))
    p.add_argument("--cpus", default="8-14", help="cores for the servers and bots (taskset list)")
    p.add_argument("--seconds", type=int, default=30, help="play time of a step")
    p.add_argument("--start", type=int, default=8)
    p.add_argument("--max", type=int, default=512)
    p.add_argument("--resolution", type=int, default=8)
    p.add_argument("--per-server", type=int, default=b.BOTS_PER_SERVER)
    p.add_argument("--kinds", default="headless,Node")
    p.add_argument("--headless-flag", dest="extra", action="append", default=[],
                   help="extra flag for every headless bot (e.g. --headless-flag=--fps --headless-flag=20)")
    a = p.parse_args()
    cpus = parse_cpus(a.cpus)
    os.sched_setaffinity(0, cpus)  # the servers and bots started below inherit it
    e.require_node(b.ROOT)
    e.require_test_packages(b.ROOT)
    a.logs = e.make_log_dir("capacity-")
    lines = []

    def report(line):
        print(line, flush=True)
        lines.append(line)

    report(f"machine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f} at the start; bots and servers on "
           f"cores {a.cpus}; {a.seconds} s a step; one server per {a.per_server} bots; logs in {a.logs}")
    results = []
    for label in a.kinds.split(","):
        binary = os.path.join(a.build, "src", "app", "cardgame-headless") if label == "headless" else None
        results.append((label, *search(a, label, binary, cpus, report)))
        time.sleep(2)
    print("\n| bots | largest count, every turn answered within 250 ms | first count that failed | processor per playing bot |")
    print("|---|---|---|---|")
    for label, good, bad, share in results:
        print(f"| {label} | {good} | {bad if bad else f'none up to {a.max}'} | {100 * share:.2f}% of a core |")


if __name__ == "__main__":
    main()
