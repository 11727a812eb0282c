#!/usr/bin/env python3
"""Peak resident memory of drawing a large model, against `polyvane --info` on the same file.

For the 12-face cube sample and a generated torus (2 000 000 triangles by default), runs
`polyvane --info FILE` and `draw_memory FILE FRAMES` (which opens the file as the viewer does
and draws FRAMES frames in each render mode, headless), takes the peak resident set size of
each process from the kernel, and prints them with their growth over the cube. The drawing
meets its budget when its growth exceeds the growth of --info by at most 64 MiB.

    bench/frame/memory.py BUILD/src/app/polyvane BUILD/bench/frame/draw_memory [--faces N]
                          [--frames F] [--model FILE.dxf]

--model uses an existing DXF file instead of generating the torus. Exits 1 when the budget
is not met.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUDGET_MIB = 64


def peak_kib(command):
    """Runs `command` and returns (its standard output, its peak resident set size in KiB)."""
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        error = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        if child.returncode != 0:
            raise SystemExit("%s failed (%d): %s" % (" ".join(command), child.returncode, error))
        out.seek(0)
        return out.read().decode(), usage.ru_maxrss  # KiB on Linux


def measure(polyvane, draw, model, frames):
    info_out, info_peak = peak_kib([polyvane, "--info", model])
    draw_out, draw_peak = peak_kib([draw, model, str(frames)])
    info = json.loads(info_out)
    drawn = json.loads(draw_out)
    if info["faces"] != drawn["faces"]:
        raise SystemExit("--info and draw_memory read different face counts")
    return {"file": model, "faces": info["faces"], "points": info["points"],
            "info": info_peak, "opened": drawn["peak_kib_opened"], "draw": draw_peak}


def mib(kib):
    return kib / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("polyvane", help="the polyvane program")
    parser.add_argument("draw", help="bench/frame/draw_memory of the same build")
    parser.add_argument("--faces", type=int, default=2000000, help="triangles of the torus")
    parser.add_argument("--frames", type=int, default=10, help="frames drawn in each mode")
    parser.add_argument("--model", help="an existing DXF file instead of the torus")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        model = args.model
        if model is None:
            model = os.path.join(scratch, "torus-%d.dxf" % args.faces)
            made = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "dxfgen", "dxfgen.py"),
                                   "torus", "--faces", str(args.faces), "-o", model],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if made.returncode != 0:
                raise SystemExit("dxfgen failed: " + made.stderr)
        cube = measure(args.polyvane, args.draw, os.path.join(ROOT, "samples", "cube.dxf"),
                       args.frames)
        big = measure(args.polyvane, args.draw, model, args.frames)

    print("| model | faces | points | --info peak MiB | opened MiB | drawn peak MiB |")
    print("|---|---:|---:|---:|---:|---:|")
    for m in (cube, big):
        print("| %s | %d | %d | %.1f | %.1f | %.1f |" % (
            os.path.basename(m["file"]), m["faces"], m["points"], mib(m["info"]),
            mib(m["opened"]), mib(m["draw"])))
    info_growth = mib(big["info"] - cube["info"])
    draw_growth = mib(big["draw"] - cube["draw"])
    within = draw_growth <= info_growth + BUDGET_MIB
    print()
    print("growth over the cube: --info %.1f MiB, drawing %.1f MiB (%+.1f MiB; budget +%d MiB): %s"
          % (info_growth, draw_growth, draw_growth - info_growth, BUDGET_MIB,
             "within" if within else "OVER"))
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
