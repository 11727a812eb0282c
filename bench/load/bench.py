#!/usr/bin/env python3
"""Load benchmark: `polyvane --info` against `assimp info FILE -r`, on generated models.

Every command of a model runs once per round, the rounds one after the other
(interleaved), so that a change in the machine's load falls on all of them alike, each
round in another order (with three commands, 6 rounds give every order once); the figures
are medians over the rounds. --before runs an earlier build too, for a before-and-after in
one run. Wall-clock time, user + system CPU time and peak resident memory (from wait4) are
taken of each run.

    bench/load/bench.py POLYVANE [--rounds 5] [--models NAME,...] [--work DIR] [--before OLD]

Models (made by tools/dxfgen/dxfgen.py into --work, kept there for later runs):
  tris-100k, tris-1M   closed tori of 100k / 1M three-cornered 3DFACEs
  quads-1M             the closed torus of 1M four-cornered 3DFACEs (2M triangles)
  polyface-1M          the same surface as one polyface mesh (read with --all-meshes)
  block-1Mx1          a block of 1,000 faces placed 1,000 times by INSERTs (--all-meshes)
  expanded-1Mx1       the same 1M faces written out as 3DFACEs (--all-meshes)
Each line of the summary names the command; "B/face" is peak memory per built triangle.
"""

import argparse
import itertools
import json
import os
import resource
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GEN = os.path.join(HERE, "..", "..", "tools", "dxfgen", "dxfgen.py")

# name: (dxfgen arguments, polyvane options, triangles, compare with assimp)
MODELS = {
    "tris-100k": (["torus", "--faces", "100000"], [], 100000, True),
    "tris-1M": (["torus", "--faces", "1000000"], [], 1000000, True),
    "quads-1M": (["torus", "--quads", "--faces", "1000000"], [], 2000000, True),
    "polyface-1M": (["polyface-torus", "--faces", "1000000"], ["--all-meshes"], 2000000, True),
    "block-1Mx1": (["block-grid", "--block-faces", "1000", "--placements", "1000"],
                   ["--all-meshes"], 1000000, False),
    "expanded-1Mx1": (["block-grid", "--block-faces", "1000", "--placements", "1000", "--expand"],
                      ["--all-meshes"], 1000000, False),
}


def measure(command, env):
    """Runs a command; returns wall seconds, user + system seconds, stdout, exit code."""
    start = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, proc.stdout, proc.returncode


def peak_rss(command, env):
    """Peak resident memory of one run, in bytes (GNU time's maximum resident set size)."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, env=env, text=True).stderr
    return int(out.strip().splitlines()[-1]) * 1024


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("polyvane")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--models", default="tris-1M,quads-1M,polyface-1M,block-1Mx1,expanded-1Mx1")
    ap.add_argument("--work", default="/tmp/polyvane-bench-load")
    ap.add_argument("--no-assimp", action="store_true")
    ap.add_argument("--before", help="an earlier build of polyvane, run in the same rounds")
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    polyvane = os.path.abspath(args.polyvane)
    names = args.models.split(",")

    print("polyvane: %s" % polyvane)
    print("machine:  %d cores, %s" % (os.cpu_count(), open("/proc/cpuinfo").read().split("model name")[1].split(":")[1].split("\n")[0].strip()))
    print("load at start: %s" % open("/proc/loadavg").read().strip())

    rows = []
    for name in names:
        gen, options, triangles, with_assimp = MODELS[name]
        path = os.path.join(args.work, name + ".dxf")
        if not os.path.exists(path):
            subprocess.run([sys.executable, GEN] + gen + ["-o", path], check=True,
                           stderr=subprocess.DEVNULL)
        ours = [polyvane, "--info"] + options + [path]
        info = json.loads(subprocess.run(ours, stdout=subprocess.PIPE, env=env, check=False).stdout)
        if info.get("error") or info.get("faces") != triangles:
            sys.exit("bench.py: %s: polyvane gave %s" % (name, info))
        commands = {"polyvane": ours}
        if args.before:
            commands["before"] = [os.path.abspath(args.before)] + ours[1:]
        if with_assimp and not args.no_assimp:
            commands["assimp"] = ["assimp", "info", path, "-r"]
        times = {k: [] for k in commands}
        cpus = {k: [] for k in commands}
        orders = list(itertools.permutations(commands))
        for r in range(args.rounds):
            # Each round runs the commands in another order: a run that follows a large one
            # (assimp gives back 800 MB) finds fresh pages slower to come by on some machines.
            for k in orders[r % len(orders)]:
                command = commands[k]
                wall, cpu, _, code = measure(command, env)
                times[k].append(wall)
                cpus[k].append(cpu)
        peaks = {k: peak_rss(c, env) for k, c in commands.items()}
        for k in commands:
            rows.append((name, k, statistics.median(times[k]), statistics.median(cpus[k]),
                         peaks[k], peaks[k] / triangles))
        if "assimp" in commands:
            for k in [k for k in ("polyvane", "before") if k in commands]:
                rows.append((name, "ratio" if k == "polyvane" else "ratio-b",
                             statistics.median(times[k]) / statistics.median(times["assimp"]),
                             statistics.median(cpus[k]) / statistics.median(cpus["assimp"]), None, None))
        print("%s done (%s MB)" % (name, os.path.getsize(path) // 1000000), flush=True)

    print("load at end:   %s" % open("/proc/loadavg").read().strip())
    print()
    print("%-14s %-9s %9s %9s %10s %7s" % ("model", "program", "median s", "cpu s", "peak MB", "B/face"))
    for name, k, wall, cpu, peak, per in rows:
        if k.startswith("ratio"):
            who = "polyvane" if k == "ratio" else "before"
            print("%-14s %-9s %9.3f %9.3f   (%s / assimp)" % (name, k, wall, cpu, who))
        else:
            print("%-14s %-9s %9.3f %9.3f %10.1f %7.0f" % (name, k, wall, cpu, peak / 1e6, per))


if __name__ == "__main__":
    main()
