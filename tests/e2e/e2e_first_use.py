#!/usr/bin/env python3
"""The libraries loaded on first use (GStreamer, GLib, libnotify, libportal and what only they bring
in): a headless bot that signs in, sits at a table and plays a whole game maps none of them; when
the table's video plays over the second result, GStreamer and GLib are mapped and the video shows
its frames. The bot's mappings are read from /proc every 0.1 s while it plays."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402


def main():
    a = e.parse_args()
    e.require_node(a.source)
    e.require_program("gst-launch-1.0")  # the server makes its clip with it
    logs = e.make_log_dir("e2e-first-use-")
    print(f"logs in {logs}", flush=True)
    server = e.DevServer(a.source, logs, env={"VIDEO_EVERY_GAMES": "2", "PUBLIC_HOST": "127.0.0.1",
                                              "ROBOT_WAIT": "1"}).start()
    flags = server.client_flags() + ["--games", "2", "--stake", "100", "--timeout", "240",
                                     f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    bot = e.start_bot(a.headless, "bot", logs, flags)
    samples = []  # (monotonic time the reading started, first-use libraries mapped)
    try:
        while bot.alive():
            started = time.monotonic()
            try:
                samples.append((started, e.first_use_libraries(e.mapped_files(bot.proc.pid))))
            except OSError:
                break  # it has just ended
            time.sleep(0.1)
        code = bot.wait_exit(60)
        if code != 0:
            e.fail(f"the bot ended with {code}: {bot.out.texts()[-8:]} {bot.stderr_text()[-1500:]}")
    finally:
        bot.stop()
        server.stop()

    def when(pattern):
        i = bot.out.wait(pattern, 1)
        if i is None:
            e.fail(f"no line {pattern!r}: {bot.out.texts()[-12:]}")
        return bot.out.lines[i][0]

    seated, result, playing = when(r"^seated "), when(r"^result "), when(r"^video playing ")
    at_table = [libs for t, libs in samples if seated < t < result]
    e.check(len(at_table) >= 10, f"{len(at_table)} readings while the bot sat at the table through its first game")
    before_video = [libs for t, libs in samples if t < result]
    mapped = sorted(set().union(*before_video))
    e.check(not mapped, f"no first-use library mapped from the start to the first result (mapped: {mapped})")
    after_video = [libs for t, libs in samples if t > playing]
    first = after_video[0] if after_video else []
    e.check(any(n.startswith("libgstreamer-1.0") for n in first) and any(n.startswith("libglib-2.0") for n in first),
            f"GStreamer and GLib are mapped once the video plays ({len(first)} first-use libraries and plugins)")
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
