#!/usr/bin/env python3
"""The table video: the local server names its clip for every second game; four headless bots play
two games; each downloads the clip when the second round starts, plays it over the second result
(none over the first), closes it, and the file is gone from its data folder afterwards."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2elib as e  # noqa: E402

BOTS = 4


def main():
    a = e.parse_args()
    e.require_node(a.source)
    e.require_program("gst-launch-1.0")  # the server makes its clip with it
    logs = e.make_log_dir("e2e-table-video-")
    print(f"logs in {logs}", flush=True)
    server = e.DevServer(a.source, logs, env={"VIDEO_EVERY_GAMES": "2", "PUBLIC_HOST": "127.0.0.1"}).start()
    flags = server.client_flags() + ["--games", "2", "--seats", "4", "--stake", "100", "--timeout", "240",
                                     f"--_internetCheckUrl=http://127.0.0.1:{server.port}/ping"]
    bots = [e.start_bot(a.headless, f"bot{i}", logs, flags) for i in range(BOTS)]
    try:
        codes = [b.wait_exit(260) for b in bots]
        for i, (b, code) in enumerate(zip(bots, codes)):
            if code != 0:
                e.fail(f"bot{i} ended with {code}: {b.out.texts()[-8:]} {b.stderr_text()[-1500:]}")
        e.check(True, "every bot played its two games and left (exit 0)")
        for i, b in enumerate(bots):
            first = b.out.wait(r"^result ", 1)
            result = b.out.wait(r"^result ", 1, first + 1) if first is not None else None
            playing = b.out.wait(r"^video playing width=\d+ height=\d+$", 1)
            closed = b.out.wait(r"^video closed file=", 1)
            if None in (result, playing, closed):
                e.fail(f"bot{i}: result {result}, video playing {playing}, closed {closed}; {b.out.texts()[-12:]}")
            e.check(result < playing < closed, f"bot{i} played the video over the second result only, then closed it")
            e.check(b.out.texts()[closed] == "video closed file=deleted", f"bot{i} deleted the file on close")
            video = os.path.join(logs, f"bot{i}", "data", "Videos", "MyVideo.mp4")
            e.check(not os.path.exists(video), f"bot{i} keeps no video in its data folder")
    finally:
        for b in bots:
            b.stop()
        server.stop()
    print("PASS", flush=True)


if __name__ == "__main__":
    main()
