"""Helpers of the whole-game tests: the local server, headless bots and the Node tools as child
processes, their output lines collected with time stamps, and waits on those lines."""
import argparse
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77  # CTest's skip code for these tests (SKIP_RETURN_CODE)

# Short timers: a whole game in well under a minute, robots only where a test asks for them.
FAST = {
    "ROUND_TIMER": "1",
    "BOOT_TO_DEAL": "0.5",
    "DEAL_TO_TURN": "2",
    "TURN_TIME": "6",
    "HAND_RESOLVE": "0.3",
    "ROBOT_WAIT": "600",
    "ROBOT_PLAY": "0.2",
    "NRT": "2",
    "PING_INTERVAL": "2",
    "PING_TIMEOUT": "2",
}


def parse_args(extra=None):
    p = argparse.ArgumentParser()
    p.add_argument("--headless", required=True, help="the cardgame-headless program")
    p.add_argument("--source", required=True, help="the repository root")
    p.add_argument("--long", action="store_true", help="the long form of the test (by hand)")
    if extra:
        extra(p)
    return p.parse_args()


def fail(why):
    print(f"FAIL: {why}", flush=True)
    sys.exit(1)


def check(cond, why):
    if not cond:
        fail(why)
    print(f"ok: {why}", flush=True)


def require_node(source):
    node = shutil_which("node")
    if not node or not os.path.isdir(os.path.join(source, "devserver", "node_modules")):
        print("SKIP: node or devserver/node_modules missing (npm --prefix devserver ci)")
        sys.exit(SKIP)
    return node


def require_program(name):
    """Skips the test when a program it starts is not installed."""
    if not shutil_which(name):
        print(f"SKIP: {name} is not installed (scripts/install-deps.sh)")
        sys.exit(SKIP)


def require_test_packages(source):
    if not os.path.isdir(os.path.join(source, "tests", "node_modules", "socket.io-client")):
        print("SKIP: tests/node_modules missing (npm --prefix tests ci)")
        sys.exit(SKIP)


def shutil_which(name):
    for d in os.environ.get("PATH", "").split(os.pathsep):
        f = os.path.join(d, name)
        if os.path.isfile(f) and os.access(f, os.X_OK):
            return f
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Lines:
    """Reads a child's standard output line by line on a thread; waits match on them."""

    def __init__(self, stream, echo_prefix=None, log_file=None):
        self.lines = []  # (time, text)
        self.cond = threading.Condition()
        self.ended = False
        self.echo_prefix = echo_prefix
        self.log_file = log_file
        self.thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            text = raw.decode("utf-8", "replace").rstrip("\n")
            with self.cond:
                self.lines.append((time.monotonic(), text))
                self.cond.notify_all()
            if self.log_file:
                self.log_file.write(text + "\n")
                self.log_file.flush()
        with self.cond:
            self.ended = True
            self.cond.notify_all()

    def texts(self):
        with self.cond:
            return [t for _, t in self.lines]

    def count(self, pattern):
        r = re.compile(pattern)
        return sum(1 for t in self.texts() if r.search(t))

    def wait(self, pattern, timeout, after=0):
        """Waits for a line matching pattern among lines number >= after; returns its index or None."""
        r = re.compile(pattern)
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(after, len(self.lines)):
                    if r.search(self.lines[i][1]):
                        return i
                left = end - time.monotonic()
                if left <= 0 or self.ended:
                    return None
                self.cond.wait(min(left, 0.5))


class Process:
    def __init__(self, args, env=None, cwd=None, name="child", log_dir=None, stdin=False):
        self.name = name
        full_env = dict(os.environ)
        if env:
            full_env.update(env)
        self.stderr_path = os.path.join(log_dir, f"{name}.err") if log_dir else os.devnull
        self.stdout_log = open(os.path.join(log_dir, f"{name}.out"), "w") if log_dir else None
        self.err = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(
            args,
            env=full_env,
            cwd=cwd,
            stdout=subprocess.PIPE,
            stderr=self.err,
            stdin=subprocess.PIPE if stdin else subprocess.DEVNULL,
        )
        self.out = Lines(self.proc.stdout, log_file=self.stdout_log)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def alive(self):
        return self.proc.poll() is None

    def stop(self, sig=signal.SIGTERM, wait=10):
        if self.alive():
            self.proc.send_signal(sig)
            try:
                self.proc.wait(wait)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.thread.join(5)
        return self.proc.returncode

    def wait_exit(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_text(self):
        self.err.flush()
        try:
            with open(self.stderr_path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""


class DevServer:
    """The local server on fixed ports (clear and TLS), with its store in a file so a restart keeps
    the accounts; its local authority lives in the log folder."""

    def __init__(self, source, log_dir, env=None, port=None, db_path=None):
        self.source = source
        self.log_dir = log_dir
        self.port = port or free_port()
        self.tls_port = free_port()
        self.db_path = db_path or os.path.join(log_dir, "devserver.sqlite")
        self.ca_file = os.path.join(log_dir, "tls", "ca.pem")
        self.env = dict(FAST)
        self.env.update(env or {})
        self.env.update({"PORT": str(self.port), "TLS_PORT": str(self.tls_port), "TLS_DIR": os.path.dirname(self.ca_file),
                         "DB_PATH": self.db_path, "HOST": "127.0.0.1"})
        self.runs = []
        self.proc = None

    def start(self):
        name = f"devserver-{len(self.runs)}"
        self.proc = Process(["node", os.path.join(self.source, "devserver", "src", "main.js")], env=self.env,
                            name=name, log_dir=self.log_dir)
        self.runs.append(self.proc)
        if self.proc.out.wait(r"listening on 127\.0\.0\.1:\d+", 20) is None:
            fail(f"the local server did not start: {self.proc.stderr_text()}")
        return self

    def kill(self):
        """Killed hard, as a crash would: nothing is written on the way out."""
        self.proc.stop(signal.SIGKILL)

    def stop(self):
        if self.proc:
            self.proc.stop()

    def config_url(self):
        """Over TLS: the configuration then points the client at wss://."""
        return f"https://127.0.0.1:{self.tls_port}/config"

    def client_flags(self):
        """The configuration address and the authority the client must trust for it."""
        return ["--config-url", self.config_url(), f"--caFile={self.ca_file}"]

    def chips_total(self):
        with sqlite3.connect(self.db_path) as db:
            return db.execute("SELECT COALESCE(SUM(chips), 0), COUNT(*) FROM players").fetchone()

    def chips_of(self):
        with sqlite3.connect(self.db_path) as db:
            return dict(db.execute("SELECT id, chips FROM players").fetchall())

    def pot_balance(self):
        """Chips paid into pots minus chips paid out, over every run of the server so far (a pot
        whose game a kill cut short is never paid out)."""
        paid_in = paid_out = bonus = 0
        for run in self.runs:
            for t in run.out.texts():
                m = re.search(r" CBV \d+ from \S+ dealer \d+ pot (\d+)", t)
                if m:
                    paid_in += int(m.group(1))
                m = re.search(r" userWinner \S+ loser -?\d+ pot (\d+)", t)
                if m:
                    paid_out += int(m.group(1))
                m = re.search(r" daily bonus \S+ (\d+)", t)
                if m:
                    bonus += int(m.group(1))
        return paid_in, paid_out, bonus


# The libraries that the client loads on first use (src/engine/os/LazyLibrary.h), by the start of
# their file names: GStreamer, GLib, libnotify, libportal and those of their own dependencies that
# nothing else of the client uses (orc, libdw, GModule, gdk-pixbuf).
FIRST_USE_LIBRARIES = ("libgst", "liborc-", "libdw", "libglib-2.0", "libgobject-2.0", "libgio-2.0",
                       "libgmodule-2.0", "libnotify", "libportal", "libgdk_pixbuf")


def first_use_libraries(names):
    """The sorted names among NAMES (file names of mappings) that are first-use libraries."""
    return sorted({n for n in names if n.startswith(FIRST_USE_LIBRARIES)})


def mapped_files(pid):
    """File names of everything the process PID maps now."""
    with open(f"/proc/{pid}/maps") as f:
        fields = [line.split(None, 5) for line in f]
    return {os.path.basename(p[5].strip()) for p in fields if len(p) == 6}


def start_bot(headless, name, log_dir, flags, settings_overrides=()):
    data = os.path.join(log_dir, name)
    os.makedirs(data, exist_ok=True)
    args = [headless, "--data-dir", data, "--bot", "--isDebugLog=false"] + list(settings_overrides) + list(flags)
    return Process(args, name=name, log_dir=log_dir)


def make_log_dir(prefix):
    base = os.environ.get("CARDGAME_E2E_LOGS")
    if base:
        os.makedirs(base, exist_ok=True)
        return tempfile.mkdtemp(prefix=prefix, dir=base)
    return tempfile.mkdtemp(prefix=prefix)
