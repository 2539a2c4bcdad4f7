#!/usr/bin/env python3
"""Whole-process benchmarks of the headless client beside Node socket.io-client bots, against the
local server on loopback, in one run. Prints a table of figures; asserts nothing.

  round trip    "throwCard" sent -> the server's "throwCard" handled (headless) or received (Node),
                everyone over wss://, in pairs that answer alike: a double-tapping headless bot
                beside a Node bot answering as late, a swiping one beside a Node bot answering
                at once
  answer time   our turn's "UTS" handled / received -> its "throwCard" sent
  frame step    the headless deal bench (timed, and instructions per frame under callgrind)
  peak memory   VmHWM of headless bots after their first game and at the end
  start-up      process start -> "GAME_LOGIN" sent, minus the one second the connection waits
  capacity      the most bots of each kind whose turns are all answered within 250 ms, one local
                server per 48 bots, and the processor time per bot

With --before BUILD (an earlier build's folder) the headless rows are measured for both builds in
the same run, one after the other, each beside Node bots.
"""
import argparse
import json
import os
import shutil
import signal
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


def headless_bot(binary, logs, name, server, games, extra=()):
    stats = os.path.join(logs, f"{name}.json")
    flags = server.client_flags() + ["--games", str(games), "--stake", "100", "--stats", stats,
             f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"] + list(extra)
    return e.start_bot(binary, name, logs, flags), stats


def node_bot(logs, name, server, games, count=1, extra=(), tls=False):
    """tls: wss:// with the server's authority, as the game client speaks it; else ws://."""
    stats = os.path.join(logs, f"{name}.json")
    url = f"https://127.0.0.1:{server.tls_port}" if tls else f"http://127.0.0.1:{server.port}"
    args = ["node", os.path.join(ROOT, "tests", "e2e", "node_bot.js"), "--url", url,
            "--games", str(games), "--stake", "100", "--count", str(count), "--stats", stats] + list(extra)
    if tls:
        args += ["--ca", server.ca_file]
    return e.Process(args, name=name, log_dir=logs), stats


def spread(v, unit="ms"):
    return f"median {pct(v, .5):.2f}, p99 {pct(v, .99):.2f}, max {max(v) if v else float('nan'):.2f} {unit} over {len(v)}"


# The headless bot answers its turn about 130 ms after it (a double tap on a card, 0.1 s apart);
# a Node bot that waits as long finds the server, and its own process, as idle as the headless
# bot finds them. One that answers at once meets a server still warm from the turn it just sent.
HEADLESS_ANSWER_MS = 130
# The swiping bot's frame cap: its answer, a look and the swipe's frame, then takes about 2 ms.
SWIPE_FPS = 1000


def round_trips(a, logs, rows, binary, label):
    # Two headless bots and two Node bots at one table, all over wss:// (the same server, the same
    # games), in two pairs that answer alike: a headless bot double-tapping and a Node bot waiting
    # as long; a headless bot swiping at up to SWIPE_FPS frames a second (its answer takes two
    # frames) and a Node bot answering at once.
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "60", "TURN_TIME": "6"}).start()
    tapper = headless_bot(binary, logs, f"rtt-{label}", server, a.games, ["--timeout", "900"])
    swiper = headless_bot(binary, logs, f"rtt-{label}-swipe", server, a.games,
                          ["--timeout", "900", "--swipe", "--fps", str(SWIPE_FPS)])
    node, node_stats = node_bot(logs, f"rtt-node-{label}", server, a.games, extra=["--timeout", "900"], tls=True)
    paced, paced_stats = node_bot(logs, f"rtt-node-paced-{label}", server, a.games, tls=True,
                                  extra=["--timeout", "900", "--think", str(HEADLESS_ANSWER_MS)])
    for p, _ in (tapper, swiper):
        p.wait_exit(900)
    node.wait_exit(120)
    paced.wait_exit(120)
    server.stop()
    t = read_json(tapper[1]) or {}
    w = read_json(swiper[1]) or {}
    starts = [s["loginSentSeconds"] - 1.0 for s in (t, w) if s.get("loginSentSeconds", -1) > 0]
    peaks_first = [s.get("peakKiBFirstGame", 0) for s in (t, w)]
    peaks_end = [s.get("peakKiBEnd", 0) for s in (t, w)]
    n = read_json(node_stats) or {}
    pn = read_json(paced_stats) or {}
    h, hs, nr, pr = t.get("rttMs", []), w.get("rttMs", []), n.get("rttMs", []), pn.get("rttMs", [])
    rows.append((f"round trip, headless {label}", spread(h) + " plays", "double-tapping, 0.1 s apart"))
    rows.append((f"round trip, paced Node beside {label}", spread(pr) + " plays",
                 f"a Node bot at the same table answering {HEADLESS_ANSWER_MS} ms after its turn"))
    rows.append((f"round trip, swiping headless {label}", spread(hs) + " plays", f"--swipe --fps {SWIPE_FPS}"))
    rows.append((f"round trip, Node beside {label}", spread(nr) + " plays", "a Node bot at the same table answering at once"))
    rows.append((f"round trip median, headless {label} / Node", f"{pct(h, .5) / pct(pr, .5):.2f} double-tapping / paced, "
                 f"{pct(hs, .5) / pct(nr, .5):.2f} swiping / at once, {pct(h, .5) / pct(nr, .5):.2f} double-tapping / at once",
                 "same run"))
    rows.append((f"answer time UTS to throwCard, headless {label}", spread(t.get("answerMs", [])) + " turns",
                 "the bot double-taps a card, 0.1 s apart"))
    rows.append((f"answer time UTS to throwCard, swiping headless {label}", spread(w.get("answerMs", [])) + " turns",
                 "a swipe, two frames"))
    rows.append((f"answer time UTS to throwCard, Node beside {label}", spread(n.get("answerMs", [])) + " turns",
                 "emits at once"))
    if t.get("wallSeconds"):
        rows.append((f"processor at the table, headless {label}", f"{100 * t['cpuSeconds'] / t['wallSeconds']:.2f}% of a core",
                     f"the double-tapping bot; Node process of one bot: "
                     f"{100 * n.get('cpuSeconds', 0) / max(1e-9, n.get('wallSeconds', 1)):.2f}%"))
    rows.append((f"peak memory at a table, headless {label} (KiB)",
                 f"after first game {max(peaks_first)}, at the end ({a.games} games) {max(peaks_end)}",
                 f"VmHWM; Node process of one bot: {n.get('peakRssKiB', 0)} KiB"))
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


def startup(a, logs, rows, binaries):
    # A remembered guest: the first start signs in through the login screen, the next ones by
    # themselves as soon as the connection is up, which is the path measured. The builds take
    # turns, so that both see the same machine.
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "60"}).start()
    flags = server.client_flags() + ["--timeout", "4", f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    figures = {label: [] for label, _ in binaries}
    for i in range(6):
        for label, binary in binaries:
            stats = os.path.join(logs, f"startup-{label}-{i}.json")
            p = e.start_bot(binary, f"startup-{label}", logs, flags + ["--stats", stats])
            p.wait_exit(30)
            s = read_json(stats) or {}
            if i > 0 and s.get("loginSentSeconds", -1) > 0:
                figures[label].append((s["loginSentSeconds"] - 1.0, s.get("startupSeconds", {}), s.get("peakKiBEnd", 0)))
    server.stop()
    for label, f in figures.items():
        if not f:
            continue
        f.sort(key=lambda x: x[0])
        t = [x[0] for x in f]
        steps = f[len(f) // 2][1]
        rows.append((f"start-up to GAME_LOGIN sent, minus 1 s, headless {label} (ms)",
                     f"median {1000 * statistics.median(t):.0f}, max {1000 * t[-1]:.0f} over {len(t)} starts",
                     "remembered guest; steps of the median start (s): " +
                     ", ".join(f"{k} {v:.3f}" for k, v in steps.items()) +
                     f"; peak memory at exit {statistics.median(x[2] for x in f)} KiB"))


def idle(a, logs, rows, binaries, seconds=15):
    """The client left at the login screen (no bot): frames run and processor time, each build."""
    server = e.DevServer(ROOT, logs, env={"ROBOT_WAIT": "60"}).start()
    for label, binary in binaries:
        stats = os.path.join(logs, f"idle-{label}.json")
        args = [binary, "--data-dir", os.path.join(logs, f"idle-{label}")] + server.client_flags() + [
            "--stats", stats, "--timeout", str(seconds), f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
        e.Process(args, name=f"idle-{label}", log_dir=logs).wait_exit(seconds + 15)
        s = read_json(stats) or {}
        if s.get("wallSeconds"):
            rows.append((f"login screen left alone {seconds} s, headless {label}",
                         f"{s['frames']} frames, {100 * s['cpuSeconds'] / s['wallSeconds']:.2f}% of a core",
                         "no bot; the frame loop idles when nothing is due"))
    server.stop()


BOTS_PER_SERVER = 48
ANSWER_LIMIT_MS = 250


def seated_share(s):
    """Processor share of a bot's process from its first table on (the start-up left out), else
    from process start."""
    if not s or not s.get("wallSeconds"):
        return None
    if s.get("seatedSeconds", -1) > 0 and s["wallSeconds"] - s["seatedSeconds"] > 1:
        return (s["cpuSeconds"] - s["seatedCpuSeconds"]) / (s["wallSeconds"] - s["seatedSeconds"])
    return s["cpuSeconds"] / s["wallSeconds"]


def mem_available_kib():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1])
    return 0


# A step stops early when the machine's free memory falls below this: the search then ends at the
# memory the machine has, not at the kernel's out-of-memory killer.
MEMORY_FLOOR_KIB = 2 * 1024 * 1024


def server_of_its_own(logs, name, env):
    """A started local server whose store, authority and log are in a folder of its own: servers
    sharing one store refuse sign-ins while another holds its lock."""
    folder = os.path.join(logs, name)
    os.makedirs(folder, exist_ok=True)
    return e.DevServer(ROOT, folder, env=env).start()


def cpu_ticks(pid):
    """utime + stime of a process in clock ticks, None once it is gone or has ended (a child not
    yet waited for keeps its last figures)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rpartition(")")[2].split()
        if fields[0] in ("Z", "X"):
            return None
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return None


def bot_timeout(seconds):
    """The bots' own time limit: they end by themselves only if the script does not live to stop
    them (starting a few thousand processes on a loaded machine takes many minutes)."""
    return ["--timeout", str(seconds + 3600)]


def play_and_stop(procs, spawned, seconds, servers=()):
    """Lets started bots ((Process, stats path) each, started at the `spawned` times) play `seconds`
    after the last one started, then stops them all and reads their stats. Returns (stats, shares,
    window, lowest free memory in KiB, 0 when play was stopped at the memory floor, the cores the
    `servers` (DevServers) used together over the window).

    shares[i] is bot i's processor share over one window common to all, from a third of the play
    time on to its end, read from /proc; None for a bot not yet seated when it opened or gone
    before it closed. A bot's own figure from its first table on (`seated_share`) starts at a
    different moment, some in the start-up storm of the others, and adds up to more than the cores
    had; the common window does not. `window` is its length in seconds (0 without one)."""
    started = time.monotonic()
    opens, closes = started + seconds / 3, started + seconds
    first = last = None
    lowest = mem_available_kib()
    while last is None:
        due = opens if first is None else closes
        time.sleep(max(0.01, min(0.5, due - time.monotonic())))
        now = time.monotonic()
        if now >= due:
            sample = (now, [cpu_ticks(p.proc.pid) for p, _ in procs],
                      [cpu_ticks(s.proc.proc.pid) for s in servers])
            if first is None:
                first = sample
            else:
                last = sample
        lowest = min(lowest, mem_available_kib())
        if lowest < MEMORY_FLOOR_KIB:
            lowest = 0
            break
    for p, _ in procs:  # all told first, so they wind down together
        if p.alive():
            p.proc.send_signal(signal.SIGTERM)
    for p, _ in procs:
        p.stop()
    stats = [read_json(path) for _, path in procs]
    shares, window, server_cores = [None] * len(procs), 0.0, 0.0
    if first and last:
        window = last[0] - first[0]
        tick = os.sysconf("SC_CLK_TCK")
        server_ticks = sum(z - a for a, z in zip(first[2], last[2]) if a is not None and z is not None)
        server_cores = server_ticks / tick / window
        for i, s in enumerate(stats):
            seated = (s or {}).get("seatedSeconds", -1)
            a, z = first[1][i], last[1][i]
            if seated > 0 and spawned[i] + seated < first[0] and a is not None and z is not None:
                shares[i] = (z - a) / tick / window
    return stats, shares, window, lowest, server_cores


def capacity_step(logs, label, binary, k, seconds, per_server=BOTS_PER_SERVER, extra=()):
    """K bots of a kind (binary None: Node) start at once, one process each, on ceil(K / per_server)
    local servers (each with a folder of its own), and play for `seconds` after the last one
    started (`play_and_stop`), every bot over wss:// as the game speaks. Returns (on time, answers,
    shares of the seated bots, stats, lowest free memory in KiB, 0 when the step was stopped at the
    memory floor, window, the servers' cores over the window): a bot is on time when it answered
    turns and every answer took under 250 ms."""
    servers = [server_of_its_own(logs, f"server-{label}-{k}-{i}", {"ROBOT_WAIT": "0.5", "TURN_TIME": "6"})
               for i in range((k + per_server - 1) // per_server)]
    procs, spawned = [], []
    for i in range(k):
        name = f"cap-{label}-{k}-{i}"
        server = servers[i // per_server]
        spawned.append(time.monotonic())
        if binary:
            procs.append(headless_bot(binary, logs, name, server, 1000000, bot_timeout(seconds) + list(extra)))
        else:
            procs.append(node_bot(logs, name, server, 1000000, extra=bot_timeout(seconds), tls=True))
    stats, shares, window, lowest, server_cores = play_and_stop(procs, spawned, seconds, servers)
    for server in servers:
        server.stop()
    on_time = sum(1 for s in stats if (s or {}).get("answerMs") and max(s["answerMs"]) < ANSWER_LIMIT_MS)
    if lowest == 0:
        on_time = 0
    answers = [x for s in stats if s for x in s.get("answerMs", [])]
    return on_time, answers, [x for x in shares if x is not None], stats, lowest, window, server_cores


def capacity(a, logs, rows, starts, kinds):
    """The steps of --steps for each kind, up to the first one where a bot missed (capacity.py
    searches for the largest count)."""
    seconds = a.seconds
    for label, binary in kinds:
        best, load, detail = 0, [], []
        for k in a.steps:
            ok, answers, shares, stats, _, _, _ = capacity_step(logs, label, binary, k, seconds)
            if shares:
                load.append(statistics.median(shares))
            if binary:
                starts += [s["loginSentSeconds"] - 1.0 for s in stats if s and s.get("loginSentSeconds", -1) > 0]
            detail.append(f"{k}: {ok}/{k}, p99 {pct(answers, .99):.0f} ms, max {max(answers) if answers else 0:.0f} ms")
            if ok == k:
                best = k
            else:
                break
        rows.append((f"capacity, {label}", f"{best} ({'; '.join(detail)})",
                     f"{seconds} s a step; every turn answered within {ANSWER_LIMIT_MS} ms; "
                     f"one server per {BOTS_PER_SERVER} bots; load {os.getloadavg()[0]:.1f} after the last step"))
        if load:
            share = statistics.median(load)
            rows.append((f"processor per playing bot, {label}", f"{100 * share:.2f}% of a core (median over the steps)",
                         "seated bots, over a window common to the step"))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    p.add_argument("--games", type=int, default=5)
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--steps", type=lambda s: [int(x) for x in s.split(",")], default=[4, 8, 16, 32, 48])
    p.add_argument("--skip-capacity", action="store_true")
    p.add_argument("--skip-frame-step", action="store_true")
    p.add_argument("--before", help="an earlier build's folder, measured in the same run")
    a = p.parse_args()
    a.headless = os.path.join(a.build, "src", "app", "cardgame-headless")
    binaries = [("now", a.headless)]
    if a.before:
        binaries.insert(0, ("before", os.path.join(a.before, "src", "app", "cardgame-headless")))
    e.require_node(ROOT)
    e.require_test_packages(ROOT)
    a.logs = e.make_log_dir("bench-")
    rows = []
    starts = []
    for label, binary in binaries:
        starts += round_trips(a, a.logs, rows, binary, label)
    if not a.skip_frame_step:
        frame_step(a, rows)
    if not a.skip_capacity:
        capacity(a, a.logs, rows, starts, binaries + [("Node", None)])
    startup(a, a.logs, rows, binaries)
    idle(a, a.logs, rows, binaries)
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
