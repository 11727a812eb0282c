#!/usr/bin/python3
"""Checks the all-mesh reading of dxf_triangles against reference.py (ezdxf) on DXF files.

    /usr/bin/python3 compare.py --tool PATH/dxf_triangles --cases DIR [--make] [NAME ...]

For every DIR/*.dxf (or only the NAMEs given, with or without .dxf) runs
`TOOL --all-meshes --stats --threads one FILE`, which prints one triangle per line as nine
numbers and exits 0, and again with `--threads two`, which must print exactly the same
triangles, counts and messages. It compares the triangles with those of reference.py as
unordered multisets: a triangle
equals another when its corners, taken in the same cyclic order, lie within the tolerance
(--rel-tol times the largest coordinate magnitude of the expected triangles). Where
DIR/NAME.expect exists (the hand-worked files of make_cases.py), reference.py is held to it
first. A binary copy (NAME_bin.dxf) must give exactly the triangles of its text twin
(NAME.dxf), in the same order. With --make, make_cases.py writes its files into DIR before
anything is compared.

Prints the missing and extra triangles of every mismatch and exits 1 when any case fails,
77 when ezdxf cannot be imported (the test is then skipped), 2 on bad arguments.
"""

import argparse
import glob
import math
import os
import subprocess
import sys
from collections import defaultdict

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))


def parse_triangles(text, source):
    """Triangles from lines of nine numbers; raises ValueError naming the first bad line."""
    tris = []
    for n, line in enumerate(text.splitlines(), 1):
        fields = line.split()
        if not fields:
            continue
        try:
            if len(fields) != 9:
                raise ValueError
            v = [float(f) for f in fields]
            if not all(math.isfinite(x) for x in v):
                raise ValueError
        except ValueError:
            raise ValueError("%s, line %d: not nine finite numbers: %r" % (source, n, line[:200])) from None
        tris.append(((v[0], v[1], v[2]), (v[3], v[4], v[5]), (v[6], v[7], v[8])))
    return tris


def tolerance(rel_tol, tris):
    """rel_tol times the largest coordinate magnitude of the expected triangles (a wild
    value in the output under test must not widen it)."""
    return rel_tol * max((abs(c) for t in tris for p in t for c in p), default=0.0)


def _close(a, b, tol):
    return all(abs(x - y) <= tol for p, q in zip(a, b) for x, y in zip(p, q))


def _rotations(t):
    return (t, (t[1], t[2], t[0]), (t[2], t[0], t[1]))


def match(expected, got, tol):
    """(missing, extra): the triangles of `expected` that `got` lacks and the rest of `got`,
    each triangle of `got` standing for at most one of `expected`."""
    cell = 2.0 * tol

    def key(p):
        return tuple(int(c // cell) for c in p) if cell > 0 else p

    def near(p):
        if cell == 0:
            yield p
            return
        kx, ky, kz = key(p)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    yield (kx + dx, ky + dy, kz + dz)

    index = defaultdict(list)  # grid cell of a corner -> (triangle, corner)
    for gi, t in enumerate(got):
        for ci, p in enumerate(t):
            index[key(p)].append((gi, ci))
    used = [False] * len(got)
    missing = []
    for t in expected:
        found = None
        for k in near(t[0]):
            for gi, ci in index.get(k, ()):
                if not used[gi] and _close(t, _rotations(got[gi])[ci], tol):
                    found = gi
                    break
            if found is not None:
                break
        if found is None:
            missing.append(t)
        else:
            used[found] = True
    extra = [t for gi, t in enumerate(got) if not used[gi]]
    return missing, extra


def _fmt(t):
    return " ".join("%.9g" % c for p in t for c in p)


def describe(missing, extra, tol, show, got_name, want_name):
    """Lines showing the first `show` missing and extra triangles."""
    lines = []
    reversed_extra = [(t[2], t[1], t[0]) for t in extra]
    if missing:
        lines.append("  missing (in %s, not in %s): %d" % (want_name, got_name, len(missing)))
        for t in missing[:show]:
            note = ""
            if any(_close(t, r, tol) for rt in reversed_extra[: 10 * show] for r in _rotations(rt)):
                note = "   <- %s has it with the corners reversed" % got_name
            lines.append("    " + _fmt(t) + note)
    if extra:
        lines.append("  extra (in %s, not in %s): %d" % (got_name, want_name, len(extra)))
        lines.extend("    " + _fmt(t) for t in extra[:show])
    return lines


def compare_sets(want, got, rel_tol, show, got_name, want_name):
    """Empty list when the two agree, else the lines describing the difference."""
    tol = tolerance(rel_tol, want)
    missing, extra = match(want, got, tol)
    if not missing and not extra:
        return []
    head = "  %d triangles in %s, %d in %s (tolerance %.3g)" % (len(got), got_name, len(want), want_name, tol)
    return [head] + describe(missing, extra, tol, show, got_name, want_name)


def run_raw(tool, path, timeout, threads):
    """(exit code, stdout, stderr) of the all-mesh reading on `threads`, or (None, reason)."""
    try:
        proc = subprocess.run([tool, "--all-meshes", "--stats", "--threads", threads, path], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, "could not run %s: %s" % (tool, e)
    return (proc.returncode, proc.stdout, proc.stderr), None


def run_tool(tool, path, timeout):
    """(triangles, None) or (None, reason), the reading on one thread and on two agreeing."""
    one, error = run_raw(tool, path, timeout, "one")
    if error:
        return None, error
    two, error = run_raw(tool, path, timeout, "two")
    if error:
        return None, error
    if two != one:
        return None, "on two threads the tool gives other output than on one (exit %d, %d lines, %r; on one: exit %d, " \
                     "%d lines, %r)" % (two[0], two[1].count(b"\n"), two[2][-300:], one[0], one[1].count(b"\n"),
                                         one[2][-300:])
    code, stdout, stderr = one
    if code != 0:
        message = stderr.decode("utf-8", "replace").strip().splitlines()
        return None, "%s exited %d: %s" % (os.path.basename(tool), code, message[0] if message else "(no message)")
    try:
        return parse_triangles(stdout.decode("ascii"), "tool output"), None
    except (UnicodeDecodeError, ValueError) as e:
        return None, str(e)


def check_case(path, args, reference):
    """Lines describing what is wrong with one case; empty when it passes."""
    try:
        want = reference.triangles(path)
    except Exception as e:  # any failure of the reference is reported with the case
        return ["  reference.py could not read it: %s: %s" % (type(e).__name__, e)]
    problems = []
    expect_path = path[: -len(".dxf")] + ".expect"
    if os.path.exists(expect_path):
        with open(expect_path) as f:
            hand = parse_triangles(f.read(), expect_path)
        diff = compare_sets(hand, want, args.rel_tol, args.show, "reference.py", os.path.basename(expect_path))
        if diff:
            problems += ["  reference.py disagrees with the hand-worked triangles:"] + diff
    got, error = run_tool(args.tool, path, args.timeout)
    if error:
        return problems + ["  " + error]
    twin = path[: -len("_bin.dxf")] + ".dxf"
    if path.endswith("_bin.dxf") and os.path.exists(twin):
        text, error = run_tool(args.tool, twin, args.timeout)
        if error:
            problems.append("  its text twin: " + error)
        elif text != got:
            first = next((k for k, (a, b) in enumerate(zip(text, got)) if a != b), min(len(text), len(got)))
            problems.append("  %d triangles, %d from its text twin %s; the first to differ is number %d"
                            % (len(got), len(text), os.path.basename(twin), first))
    return problems + compare_sets(want, got, args.rel_tol, args.show, "the tool", "reference.py")


def main(argv=None):
    ap = argparse.ArgumentParser(prog="compare.py", description=__doc__.split("\n")[0])
    ap.add_argument("--tool", required=True, help="dxf_triangles executable")
    ap.add_argument("--cases", required=True, help="folder of the DXF cases")
    ap.add_argument("--make", action="store_true", help="write make_cases.py's files into --cases first")
    ap.add_argument("--rel-tol", type=float, default=1e-5,
                    help="tolerance per coordinate, relative to the largest magnitude (default 1e-5)")
    ap.add_argument("--show", type=int, default=5, help="triangles shown per difference (default 5)")
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds allowed per tool run (default 120)")
    ap.add_argument("names", nargs="*", help="only these cases")
    args = ap.parse_args(argv)

    sys.path.insert(0, HERE)
    try:
        import reference
        if args.make:
            import make_cases
    except ImportError as e:
        print("compare.py: %s; ezdxf is in Debian's python3-ezdxf, run with /usr/bin/python3" % e)
        return SKIP
    if args.make:
        make_cases.make(args.cases)
    if not os.path.isfile(args.tool) or not os.access(args.tool, os.X_OK):
        print("compare.py: no executable at %s" % args.tool, file=sys.stderr)
        return 2
    if args.names:
        paths = [os.path.join(args.cases, n if n.endswith(".dxf") else n + ".dxf") for n in args.names]
    else:
        paths = sorted(glob.glob(os.path.join(args.cases, "*.dxf")))
    if not paths:
        print("compare.py: no .dxf files in %s" % args.cases, file=sys.stderr)
        return 2

    failed = []
    for path in paths:
        problems = check_case(path, args, reference)
        name = os.path.basename(path)
        print(("FAIL " if problems else "ok   ") + name)
        for line in problems:
            print(line)
        if problems:
            failed.append(name)
    print("%d cases, %d failed%s" % (len(paths), len(failed), (": " + " ".join(failed)) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
