#!/usr/bin/env python3
"""Whole-process benchmarks of the headless client beside Node socket.io-client bots, against the
local server on loopback, in one run. Prints a table of figures; asserts nothing.

  round trip    "throwCard" sent -> the server's "throwCard" handled (headless) or received (Node)
  frame step    the headless deal bench (timed, and instructions per frame under callgrind)
  peak memory   VmHWM of headless bots after their first game and at the end
  start-up      process start -> "GAME_LOGIN" sent, minus the one second the connection waits
  capacity      how many bots one machine keeps playing with every frame loop on time
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import e2elib as e  # noqa: E402


def pct(v, p):
    if not v:
        return float("nan")
    s = sorted(v)
    return s[min(len(s) - 1, int(round(p * (len(s) - 1))))]


def read_json(path):
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def headless_bot(a, logs, name, server, games, extra=()):
    stats = os.path.join(logs, f"{name}.json")
    flags = ["--config-url", server.config_url(), "--games", str(games), "--stake", "100", "--stats", stats,
             f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"] + list(extra)
    return e.start_bot(a.headless, name, logs, flags), stats


def node_bot(logs, name, server, games, count=1, extra=()):
    stats = os.path.join(logs, f"{name}.json")
    args = ["node", os.path.join(ROOT, "tests", "e2e", "node_bot.js"), "--url", f"http://127.0.0.1:{server.port}",
            "--games", str(games), "--stake", "100", "--count", str(count), "--stats", stats] + list(extra)
    return e.Process(args, name=name, log_dir=logs), stats


def round_trips(a, logs, rows):
    # Two headless bots and two Node bots at one table: the same server, the same games.
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "60", "TURN_TIME": "6"}).start()
    bots = [headless_bot(a, logs, f"rtt-headless{i}", server, a.games, ["--timeout", "900"]) for i in range(2)]
    node, node_stats = node_bot(logs, "rtt-node", server, a.games, count=2, extra=["--timeout", "900"])
    for p, _ in bots:
        p.wait_exit(900)
    node.wait_exit(120)
    server.stop()
    h = []
    starts = []
    peaks_first, peaks_end = [], []
    for _, path in bots:
        s = read_json(path) or {}
        h += s.get("rttMs", [])
        if s.get("loginSentSeconds", -1) > 0:
            starts.append(s["loginSentSeconds"] - 1.0)
        peaks_first.append(s.get("peakKiBFirstGame", 0))
        peaks_end.append(s.get("peakKiBEnd", 0))
    n = read_json(node_stats) or {}
    nr = n.get("rttMs", [])
    rows.append(("round trip, headless (ms)", f"median {pct(h, .5):.2f}, p99 {pct(h, .99):.2f} over {len(h)} plays",
                 "60 Hz frame loop: the answer is handled at the next frame"))
    rows.append(("round trip, Node socket.io-client (ms)", f"median {pct(nr, .5):.2f}, p99 {pct(nr, .99):.2f} over {len(nr)} plays",
                 "same table, same games"))
    rows.append(("peak memory at a table (KiB)", f"after first game {max(peaks_first)}, at the end ({a.games} games) {max(peaks_end)}",
                 "VmHWM of the headless client"))
    rows.append(("Node bot process peak RSS (KiB)", f"{n.get('peakRssKiB', 0)}", "two bots in that process"))
    return starts


def frame_step(a, rows):
    bench = os.path.join(a.build, "bench", "headless_deal_bench")
    if not os.path.exists(bench):
        rows.append(("frame step during the deal", "not built (needs Google Benchmark's package)", ""))
        return
    out = subprocess.run([bench, "20"], capture_output=True, text=True).stdout.strip()
    rows.append(("frame step, 5-seat table during the deal", out.split(": ", 1)[-1], "headless_deal_bench 20"))
    if shutil.which("valgrind"):
        counts = []
        for i in range(2):
            f = os.path.join(a.logs, f"callgrind.{i}.out")
            r = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={f}",
                                "--toggle-collect=*stepDealFrames*", bench, "--frames", "240"],
                               capture_output=True, text=True)
            for line in r.stderr.splitlines():
                if "Collected :" in line:
                    counts.append(int(line.split(":")[-1].strip()))
        if counts:
            per = [c / 240 for c in counts]
            rows.append(("instructions per deal frame (callgrind)", ", ".join(f"{p:,.0f}" for p in per) + " (two runs)",
                         "240 frames from the SDC on"))


def startup(a, logs, rows):
    # A remembered guest: the first start signs in through the login screen, the next ones by
    # themselves as soon as the connection is up, which is the path measured.
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "60"}).start()
    data = "startup"
    flags = ["--config-url", server.config_url(), "--timeout", "4", f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    figures = []
    for i in range(6):
        stats = os.path.join(logs, f"startup-{i}.json")
        p = e.start_bot(a.headless, data, logs, flags + ["--stats", stats])
        p.wait_exit(30)
        s = read_json(stats) or {}
        if i > 0 and s.get("loginSentSeconds", -1) > 0:
            figures.append((s["loginSentSeconds"] - 1.0, s.get("startupSeconds", {})))
    server.stop()
    if figures:
        t = sorted(f[0] for f in figures)
        steps = figures[len(figures) // 2][1]
        rows.append(("start-up to GAME_LOGIN sent, minus 1 s (ms)",
                     f"median {1000 * statistics.median(t):.0f}, max {1000 * t[-1]:.0f} over {len(t)} starts",
                     "remembered guest; steps of the median start (s): " +
                     ", ".join(f"{k} {v:.3f}" for k, v in steps.items())))


def capacity(a, logs, rows, starts):
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "0.5", "TURN_TIME": "6"}).start()
    seconds = a.seconds

    def on_time(s, kind):
        if not s:
            return False
        if kind == "headless":
            frames = max(1, s.get("frames", 1))
            return s.get("lateFrames", frames) / frames < 0.01 and s.get("gapP99Ms", 1e9) < 33.4
        ticks = max(1, s.get("ticks", 1))
        return s.get("lateTicks", ticks) / ticks < 0.01 and s.get("lagP99Ms", 1e9) < 16.7

    best = {"headless": 0, "node": 0}
    load = {"headless": [], "node": []}
    detail = {"headless": [], "node": []}
    for kind in ("headless", "node"):
        for k in a.steps:
            procs = []
            for i in range(k):
                name = f"cap-{kind}-{k}-{i}"
                if kind == "headless":
                    procs.append(headless_bot(a, logs, name, server, 1000000, ["--timeout", str(seconds)]))
                else:
                    procs.append(node_bot(logs, name, server, 1000000, extra=["--timeout", str(seconds)]))
            time.sleep(seconds + 5)
            for p, _ in procs:
                p.stop()
            stats = [read_json(path) for _, path in procs]
            ok = sum(1 for s in stats if on_time(s, kind))
            cpu = [s["cpuSeconds"] / s["wallSeconds"] for s in stats if s and s.get("wallSeconds")]
            if cpu:
                load[kind].append(statistics.median(cpu))
            if kind == "headless":
                starts += [s["loginSentSeconds"] - 1.0 for s in stats if s and s.get("loginSentSeconds", -1) > 0]
            detail[kind].append(f"{k}: {ok}/{k}")
            if ok >= 0.95 * k:
                best[kind] = k
            else:
                break
    server.stop()
    rows.append(("bots kept on time, headless", f"{best['headless']} ({'; '.join(detail['headless'])})",
                 f"one process per bot, {seconds} s each step; on time: <1% frames late, p99 gap < 33 ms"))
    for kind in ("headless", "node"):
        if load[kind]:
            share = statistics.median(load[kind])
            rows.append((f"processor per bot, {kind}", f"{100 * share:.1f}% of a core (median over the steps)",
                         f"so about {int(1 / share) if share > 0 else 0} bots per free core, extrapolated"))
    rows.append(("bots kept on time, Node", f"{best['node']} ({'; '.join(detail['node'])})",
                 "one process per bot; on time: event loop <1% ticks late by a frame, p99 lag < 16.7 ms"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    p.add_argument("--games", type=int, default=5)
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--steps", type=lambda s: [int(x) for x in s.split(",")], default=[4, 8, 16, 32, 48])
    p.add_argument("--skip-capacity", action="store_true")
    a = p.parse_args()
    a.headless = os.path.join(a.build, "src", "app", "cardgame-headless")
    e.require_node(ROOT)
    e.require_test_packages(ROOT)
    a.logs = e.make_log_dir("bench-")
    rows = []
    starts = round_trips(a, a.logs, rows)
    frame_step(a, rows)
    if not a.skip_capacity:
        capacity(a, a.logs, rows, starts)
    startup(a, a.logs, rows)
    rows.append(("start-up under load, minus 1 s (ms)",
                 f"median {1000 * statistics.median(starts):.0f}, max {1000 * max(starts):.0f} over {len(starts)} starts"
                 if starts else "no figures", "first starts of every bot of the runs above (login screen, many at once)"))
    print(f"\nmachine: {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}; logs in {a.logs}\n")
    print("| figure | value | how |")
    print("|---|---|---|")
    for r in rows:
        print(f"| {r[0]} | {r[1]} | {r[2]} |")


if __name__ == "__main__":
    main()
