#!/usr/bin/env python3
"""Start-up of the page: the time from starting the program to the page's first rendered frame in
the real window (on a private Xvfb display, a fresh data directory each run), and the size of the
page's entry chunk (the script and stylesheet that index.html loads before anything else).

    python3 bench/first_frame.py [--runs N] [--program build/kelmora] [--dist ui/dist]

The program prints "first frame: <ms since navigation start>" and exits when KELMORA_FIRST_FRAME
is set. The wall time is measured here, from the spawn to that line.
"""
import argparse
import gzip
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def entry_chunks(dist):
    """The files index.html loads itself: its module script and its stylesheets."""
    with open(os.path.join(dist, "index.html"), encoding="utf-8") as f:
        html = f.read()
    refs = re.findall(r'<script[^>]+src="/?([^"]+)"', html) + re.findall(
        r'<link[^>]+rel="stylesheet"[^>]+href="/?([^"]+)"', html) + re.findall(
        r'<link[^>]+href="/?([^"]+)"[^>]+rel="stylesheet"', html)
    out = []
    for ref in dict.fromkeys(refs):
        data = open(os.path.join(dist, ref), "rb").read()
        out.append((ref, len(data), len(gzip.compress(data, 9))))
    return out


def start_display():
    for number in range(120, 200):
        if os.path.exists(f"/tmp/.X{number}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        if xvfb.poll() is None:
            return xvfb, f":{number}"
    sys.exit("no free X display")


def one_run(program, display):
    home = tempfile.mkdtemp(prefix="kelmora-first-frame-")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=home, KELMORA_FIRST_FRAME="1",
               XDG_RUNTIME_DIR=home, NO_AT_BRIDGE="1")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        started = time.monotonic()
        proc = subprocess.Popen(["dbus-run-session", "--", program], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=env, text=True)
        try:
            for line in proc.stdout:
                if line.startswith("first frame: "):
                    wall = (time.monotonic() - started) * 1000
                    return wall, float(line.split(": ", 1)[1])
        finally:
            proc.wait(timeout=30)
        sys.exit(f"the program ended without a first frame (exit code {proc.returncode})")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--program", default=os.path.join(root, "build", "kelmora"))
    ap.add_argument("--dist", default=os.path.join(root, "ui", "dist"))
    args = ap.parse_args()

    print("entry chunk (bytes, gzip -9):")
    total = total_gz = 0
    for name, size, gz in entry_chunks(args.dist):
        print(f"  {name}: {size} ({gz})")
        total += size
        total_gz += gz
    print(f"  total: {total} ({total_gz})")

    xvfb, display = start_display()
    try:
        one_run(args.program, display)  # warms the file cache; not counted
        walls, navs = [], []
        for _ in range(args.runs):
            wall, nav = one_run(args.program, display)
            walls.append(wall)
            navs.append(nav)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print(f"process start -> first frame: median {statistics.median(walls):.0f} ms "
          f"(min {min(walls):.0f}, max {max(walls):.0f}, {args.runs} runs)")
    print(f"navigation start -> first frame (in the page): median {statistics.median(navs):.0f} ms")


if __name__ == "__main__":
    main()
