#!/usr/bin/env python3
"""Peak memory of one headless bot at a table and what it is made of: the bot plays N games
against the local server while /proc/PID/status, smaps_rollup and smaps are read every 0.2 s; the
largest sample is printed (totals, anonymous and file pages, the resident size of every mapped
file, and which of the libraries loaded on first use got mapped, if any).
Prints figures; asserts nothing.

  python3 bench/table_memory.py build/default/src/app/cardgame-headless [--games 2] [-- extra flags]
"""
import argparse
import collections
import os
import re
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import e2elib as e  # noqa: E402


def sample(pid):
    with open(f"/proc/{pid}/status") as f:
        rss = int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))
    with open(f"/proc/{pid}/smaps") as f:
        smaps = f.read()
    with open(f"/proc/{pid}/smaps_rollup") as f:
        rollup = f.read()
    return rss, smaps, rollup


def by_file(smaps):
    sizes = collections.Counter()
    name = None
    for line in smaps.splitlines():
        m = re.match(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$", line)
        if m:
            name = os.path.basename(m.group(1)) or "[anonymous]"
            continue
        m = re.match(r"^Rss:\s+(\d+)", line)
        if m and name is not None:
            sizes[name] += int(m.group(1))
    return sizes


def main():
    p = argparse.ArgumentParser()
    p.add_argument("headless")
    p.add_argument("--games", type=int, default=2)
    p.add_argument("extra", nargs="*")
    a = p.parse_args()
    logs = e.make_log_dir("table-memory-")
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "1"}).start()
    flags = server.client_flags() + ["--games", str(a.games), "--stake", "100",
                                     f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"] + a.extra
    bot = e.start_bot(a.headless, "bot", logs, flags)
    best = None
    try:
        while bot.alive():
            try:
                s = sample(bot.proc.pid)
            except (OSError, AttributeError):
                break
            if best is None or s[0] > best[0]:
                best = s
            time.sleep(0.2)
        bot.wait_exit(60)
    finally:
        server.stop()
    if best is None:
        sys.exit("no sample taken")
    rss, smaps, rollup = best
    roll = dict(re.findall(r"^(\w+):\s+(\d+) kB", rollup, re.M))
    print(f"peak sampled RSS {rss} KiB; anonymous {roll['Anonymous']} KiB, file pages {rss - int(roll['Anonymous'])} KiB")
    sizes = by_file(smaps)
    print(f"{sum(1 for k in sizes if '.so' in k)} libraries mapped; resident KiB by mapping:")
    for name, kib in sizes.most_common():
        print(f"{kib:8d}  {name}")
    first_use = e.first_use_libraries(sizes)
    print(f"libraries loaded on first use that were mapped at the peak: {len(first_use) or 'none'}")
    for name in first_use:
        print(f"{sizes[name]:8d}  {name}")
    print(f"logs in {logs}")


if __name__ == "__main__":
    main()
