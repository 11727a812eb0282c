#!/usr/bin/env python3
"""Time to the first frame: how long after its start the viewer, opening FILE from the command
line, has read the model and shown it, against `polyvane --info FILE` in the same rounds.

    bench/frame/first_frame.py POLYVANE FILE... [--rounds 5] [--display :99]

The viewer runs with POLYVANE_TIMINGS=1, which makes it print "model read" and "first frame
shown" with the seconds since its start; it is stopped once the second line comes. It runs
on an Xvfb display of its own (started here, with Mesa's software renderer) and with settings
in a temporary folder. The rounds interleave the two commands; the figures are medians.
"""

import argparse
import contextlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TIMING = re.compile(r"polyvane: (model read|first frame shown) ([0-9.]+) s after start")


@contextlib.contextmanager
def viewer_display(display, **variables):
    """An Xvfb display of its own and settings in a temporary folder, for as long as the block
    runs: yields the environment for the viewer (software GL, xcb, `variables` added)."""
    config = tempfile.mkdtemp(prefix="polyvane-first-frame-")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten",
                             "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        yield dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", LIBGL_ALWAYS_SOFTWARE="1",
                   XDG_CONFIG_HOME=config, **variables)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(config, ignore_errors=True)


def info_seconds(polyvane, model, env, options):
    start = time.perf_counter()
    subprocess.run([polyvane, "--info"] + options + [model], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=True)
    return time.perf_counter() - start


def viewer_seconds(polyvane, model, env, options):
    """The viewer's own "model read" and "first frame shown" seconds."""
    proc = subprocess.Popen([polyvane] + options + [model], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=env, text=True)
    seen = {}
    try:
        for line in proc.stderr:
            m = TIMING.search(line)
            if m:
                seen[m.group(1)] = float(m.group(2))
            if "first frame shown" in seen:
                break
    finally:
        proc.kill()
        proc.wait()
    if len(seen) != 2:
        sys.exit(f"the viewer did not report its timings on {model}: {seen}")
    return seen["model read"], seen["first frame shown"]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("polyvane")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--display", default=":97")
    parser.add_argument("--all-meshes", action="store_true")
    args = parser.parse_args()
    options = ["--all-meshes"] if args.all_meshes else []

    with viewer_display(args.display, POLYVANE_TIMINGS="1") as env:
        print(f"load average at the start: {os.getloadavg()[0]:.2f}")
        print(f"{'file':<24} {'--info':>8} {'read':>8} {'frame':>8} {'frame - info':>13}")
        for model in args.files:
            info, read, frame = [], [], []
            for _ in range(args.rounds):
                info.append(info_seconds(args.polyvane, model, env, options))
                r, f = viewer_seconds(args.polyvane, model, env, options)
                read.append(r)
                frame.append(f)
            i, r, f = (statistics.median(v) for v in (info, read, frame))
            print(f"{os.path.basename(model):<24} {i:7.3f}s {r:7.3f}s {f:7.3f}s {f - i:+12.3f}s")
        print(f"load average at the end: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
