#!/usr/bin/env python3
"""Peak memory of one headless bot at a table and what it is made of: the bot plays N games
against the local server while /proc/PID/status, smaps_rollup and smaps are read every 0.2 s; the
largest sample is printed (totals, anonymous and file pages, the resident size of every mapped
file, the libraries' pages that only one layer of the program brings in, and which of the libraries
loaded on first use got mapped, if any).
Prints figures; asserts nothing.

  python3 bench/table_memory.py build/default/src/app/cardgame-headless [--games 2] [-- extra flags]
"""
import argparse
import collections
import os
import re
import subprocess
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


def ldd(path):
    """{soname: real path} of what the dynamic loader maps for PATH."""
    out = subprocess.run(["ldd", path], capture_output=True, text=True).stdout
    return {m.group(1): os.path.realpath(m.group(2))
            for m in re.finditer(r"^\s*(\S+) => (/\S+)", out, re.M)}


# The program's direct dependencies by the layer that needs them, for "what leaving a layer out of
# the headless link would give back". GStreamer, GLib, libnotify and libportal are not linked: they
# load on first use (e2e.FIRST_USE_LIBRARIES), and a bot at a table should map none of them.
LAYERS = {
    "picture decoding (SDL2_image)": ["libSDL2_image-2.0", "libSDL2-2.0"],
    "web requests (libcurl)": ["libcurl"],
}


def given_back(binary, sizes):
    """Resident KiB of the mapped libraries that only the named layers bring in: for each layer
    alone, then for all of them together."""
    dynamic = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", dynamic)
    mapped = ldd(binary)
    closure = {n: {os.path.basename(p) for p in ldd(mapped[n]).values()} | {os.path.basename(mapped[n])}
               for n in needed if n in mapped}

    def kept(left_out):
        return set().union(*(c for n, c in closure.items() if n.split(".so")[0] not in left_out))

    every = kept(set())
    rows = [(layer, set(libs)) for layer, libs in LAYERS.items()]
    rows.append(("all of them", set().union(*(set(libs) for libs in LAYERS.values()))))
    return [(layer, sum(sizes.get(f, 0) for f in every - kept(out))) for layer, out in rows]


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
    print("resident KiB of the libraries that only a layer brings in (what leaving it out would give back):")
    for layer, kib in given_back(a.headless, sizes):
        print(f"{kib:8d}  {layer}")
    first_use = e.first_use_libraries(sizes)
    print(f"libraries loaded on first use that were mapped at the peak: {len(first_use) or 'none'}")
    for name in first_use:
        print(f"{sizes[name]:8d}  {name}")
    print(f"logs in {logs}")


if __name__ == "__main__":
    main()
