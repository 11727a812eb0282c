#!/usr/bin/env python3
"""Reading with the drawing's colours against reading without them.

    bench/load/colours.py POLYVANE [--rounds N] [--work DIR] [--models tris-1M,...]

Runs `POLYVANE --info [--all-meshes] FILE` and the same with `--drawing-colours` on the
models of bench.py (made into --work when missing), interleaved round by round, and prints
for each the median wall-clock and cpu (user + system) seconds, the peak resident memory
(GNU time, one extra run each) and bytes per face, and the ratio on / off. Both runs must
give the same digest: the colours change no face nor point of these one-colour models.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bench  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("polyvane")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--work", default="/tmp/polyvane-bench-load")
    ap.add_argument("--models", default="tris-1M,quads-1M,polyface-1M")
    args = ap.parse_args()
    env = dict(os.environ)
    os.makedirs(args.work, exist_ok=True)
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    print("| model | colours | median | cpu | peak | B/face |")
    print("|---|---|---|---|---|---|")
    for name in args.models.split(","):
        gen, options, triangles, _ = bench.MODELS[name]
        path = os.path.join(args.work, name + ".dxf")
        if not os.path.exists(path):
            subprocess.run([sys.executable, bench.GEN] + gen + ["-o", path], check=True, stderr=subprocess.DEVNULL)
        commands = {
            "off": [args.polyvane, "--info"] + options + [path],
            "on": [args.polyvane, "--info", "--drawing-colours"] + options + [path],
        }
        times = {k: [] for k in commands}
        digests = {}
        for _ in range(args.rounds):
            for key, command in commands.items():
                wall, cpu, out, code = bench.measure(command, env)
                if code != 0:
                    sys.exit("%s failed" % " ".join(command))
                info = json.loads(out)
                if info["faces"] != triangles:
                    sys.exit("%s: %d faces, expected %d" % (name, info["faces"], triangles))
                digests[key] = info["digest"]
                times[key].append((wall, cpu))
        if digests["on"] != digests["off"]:
            sys.exit("%s: the digests differ" % name)
        medians = {}
        for key, command in commands.items():
            wall = statistics.median(t[0] for t in times[key])
            cpu = statistics.median(t[1] for t in times[key])
            peak = bench.peak_rss(command, env)
            medians[key] = wall, cpu
            print("| %s | %s | %.3f s | %.3f s | %.1f MB | %d |" % (name, key, wall, cpu, peak / 1e6, peak / triangles))
        print("| %s | on / off | %.3f | %.3f | | |" % (name, medians["on"][0] / medians["off"][0], medians["on"][1] / medians["off"][1]))
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
