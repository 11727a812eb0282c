#!/usr/bin/env python3
"""Writes closed test models as DXF text files made of 3DFACE entities.

Shapes:
  torus     triangles only (corner 3 repeats corner 2), any even face count
  cube      six quadrilaterals
  house     box walls and a gable roof: quadrilaterals and two triangles
  cylinder  quadrilateral sides, triangle-fan caps

Every face is written with its corners 0, 1, 2 running clockwise when seen from
outside the solid. The viewer stores a 3DFACE's corners in reverse order and
takes counter-clockwise triangles as front faces, so this is the side it shows.

The `check` command reads a file back, rebuilds the triangles the way the viewer
does (c2 c1 c0, or c3 c2 c1 + c3 c1 c0 for a quadrilateral) and reports the
signed volume they enclose, the triangles facing the model's centre, the edges
not used once in each direction and the shortest edge. A closed model wound for
outside viewing has a positive volume and no unpaired edge.

Python 3 standard library only.
"""

import argparse
import math
import sys

# Field layout of one 3DFACE; %s are the twelve coordinate texts.
_FACE_CODES = (10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33)


def fmt(value):
    """Six significant digits, no negative zero, no exponent for round-off noise."""
    if abs(value) < 1e-9:
        return "0"
    text = "%.6g" % value
    return "0" if text in ("-0", "0") else text


class DxfWriter:
    """Streams a DXF file: optional header, one ENTITIES section, EOF."""

    def __init__(self, out, eol, layer, header):
        self.out = out
        self.eol = eol
        self.count = 0
        self._buffer = []
        e = eol
        fields = "".join("%d%s%%s%s" % (code, e, e) for code in _FACE_CODES)
        self._face = "0" + e + "3DFACE" + e + "8" + e + layer + e + fields
        head = []
        if header:
            head += ["0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC"]
        head += ["0", "SECTION", "2", "ENTITIES"]
        self.out.write(e.join(head) + e)

    def face(self, c0, c1, c2, c3=None):
        """One 3DFACE from corner texts (x, y, z); a triangle repeats corner 2."""
        if c3 is None:
            c3 = c2
        self._buffer.append(self._face % (c0 + c1 + c2 + c3))
        self.count += 1
        if len(self._buffer) >= 4096:
            self.flush()

    def flush(self):
        self.out.write("".join(self._buffer))
        self._buffer.clear()

    def close(self):
        self.flush()
        self.out.write("0" + self.eol + "ENDSEC" + self.eol + "0" + self.eol + "EOF" + self.eol)


def point(x, y, z):
    return (fmt(x), fmt(y), fmt(z))


# --- shapes -----------------------------------------------------------------


def torus_grid(faces):
    """Segments (around the axis, around the tube) giving exactly `faces` triangles."""
    if faces < 18 or faces % 2:
        raise SystemExit("dxfgen: a torus needs an even number of faces, at least 18")
    cells = faces // 2
    # Aim for tube segments about half the ring segments, as on a torus of ratio 0.4.
    target = math.sqrt(cells / 2.0)
    best = None
    for tube in range(3, cells // 3 + 1):
        if cells % tube == 0 and cells // tube >= 3:
            score = abs(math.log(tube / target))
            if best is None or score < best[0]:
                best = (score, cells // tube, tube)
        if tube > 4 * target and best is not None:
            break
    if best is None:
        raise SystemExit("dxfgen: no torus grid gives %d faces" % faces)
    return best[1], best[2]


def write_torus(w, faces, major, minor):
    ring, tube = torus_grid(faces)
    if major is None:
        # Keep every edge at least 0.05 long, well clear of the viewer's 0.01
        # point-merging distance, and the tube radius at 0.4 of the ring radius.
        major = max(2.0, 0.05 * ring / (2 * math.pi * 0.6), 0.05 * tube / (2 * math.pi * 0.4))
    if minor is None:
        minor = 0.4 * major
    if not 0 < minor < major:
        raise SystemExit("dxfgen: a torus needs 0 < minor < major")
    grid = []
    for i in range(ring):
        u = 2 * math.pi * i / ring
        cu, su = math.cos(u), math.sin(u)
        row = []
        for j in range(tube):
            v = 2 * math.pi * j / tube
            d = major + minor * math.cos(v)
            row.append(point(d * cu, d * su, minor * math.sin(v)))
        grid.append(row)
    # P(u, v) has the outward normal dP/du x dP/dv, so (u,v) -> (u,v+1) ->
    # (u+1,v+1) runs clockwise seen from outside.
    for i in range(ring):
        r0, r1 = grid[i], grid[(i + 1) % ring]
        for j in range(tube):
            k = (j + 1) % tube
            w.face(r0[j], r0[k], r1[k])
            w.face(r0[j], r1[k], r1[j])
    return "torus: %d x %d segments, radii %s and %s" % (ring, tube, fmt(major), fmt(minor))


def write_cube(w, size):
    h = size / 2.0
    c = {(sx, sy, sz): point(sx * h, sy * h, sz * h) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)}
    # Each quad lists its corners clockwise seen from outside.
    quads = [
        [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1)],  # bottom, z = -h
        [(-1, -1, 1), (-1, 1, 1), (1, 1, 1), (1, -1, 1)],  # top, z = +h
        [(-1, -1, -1), (-1, -1, 1), (1, -1, 1), (1, -1, -1)],  # front, y = -h
        [(-1, 1, -1), (1, 1, -1), (1, 1, 1), (-1, 1, 1)],  # back, y = +h
        [(-1, -1, -1), (-1, 1, -1), (-1, 1, 1), (-1, -1, 1)],  # left, x = -h
        [(1, -1, -1), (1, -1, 1), (1, 1, 1), (1, 1, -1)],  # right, x = +h
    ]
    for q in quads:
        w.face(*(c[k] for k in q))
    return "cube: side %s" % fmt(size)


def write_house(w, width, depth, wall, ridge):
    """A box of walls with a gable roof; the gables are triangles above the end walls."""
    x0, x1, y0, y1 = -width / 2, width / 2, -depth / 2, depth / 2
    z0, z1, z2 = 0.0, wall, wall + ridge
    p = {
        "a": point(x0, y0, z0), "b": point(x1, y0, z0), "c": point(x1, y1, z0), "d": point(x0, y1, z0),
        "A": point(x0, y0, z1), "B": point(x1, y0, z1), "C": point(x1, y1, z1), "D": point(x0, y1, z1),
        "r0": point(0.0, y0, z2), "r1": point(0.0, y1, z2),
    }
    faces = [
        "a b c d",  # floor
        "a A B b",  # front wall, y = y0
        "c C D d",  # back wall, y = y1
        "b B C c",  # right wall, x = x1
        "d D A a",  # left wall, x = x0
        "A r0 B",  # front gable
        "C r1 D",  # back gable
        "A D r1 r0",  # left roof
        "B r0 r1 C",  # right roof
    ]
    for f in faces:
        w.face(*(p[k] for k in f.split()))
    return "house: %s x %s, walls %s, ridge %s" % (fmt(width), fmt(depth), fmt(wall), fmt(ridge))


def write_cylinder(w, segments, radius, height):
    lo, hi = [], []
    for i in range(segments):
        t = 2 * math.pi * i / segments
        x, y = radius * math.cos(t), radius * math.sin(t)
        lo.append(point(x, y, 0.0))
        hi.append(point(x, y, height))
    bottom, top = point(0.0, 0.0, 0.0), point(0.0, 0.0, height)
    for i in range(segments):
        k = (i + 1) % segments
        # Angle grows counter-clockwise seen from +z.
        w.face(lo[i], hi[i], hi[k], lo[k])  # side
        w.face(top, hi[k], hi[i])  # top cap
        w.face(bottom, lo[i], lo[k])  # bottom cap
    return "cylinder: %d segments, radius %s, height %s" % (segments, fmt(radius), fmt(height))


# --- check ------------------------------------------------------------------


def read_triangles(path):
    """The triangles the viewer builds from the 3DFACEs of the ENTITIES section."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").replace("\r\n", "\n").split("\n")
    start = lines.index("ENTITIES") + 1
    corners = [[0.0] * 3 for _ in range(4)]
    in_face = False
    tris = []

    def build():
        c0, c1, c2, c3 = (tuple(c) for c in corners)
        if c3 == c2:
            tris.append((c2, c1, c0))
        else:
            tris.append((c3, c2, c1))
            tris.append((c3, c1, c0))

    for i in range(start, len(lines) - 1, 2):
        code, value = int(lines[i]), lines[i + 1]
        if code == 0:
            if in_face:
                build()
            in_face = value == "3DFACE"
            if value == "ENDSEC":
                break
        elif code in _FACE_CODES:
            corners[code % 10][code // 10 - 1] = float(value)
    return tris


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def check(path):
    tris = read_triangles(path)
    if not tris:
        raise SystemExit("dxfgen: %s holds no 3DFACE" % path)
    # Counter-clockwise triangles (the viewer's front faces) of a closed surface
    # facing outwards enclose a positive volume.
    volume = sum(dot(a, cross(b, c)) for a, b, c in tris) / 6.0
    pts = [p for t in tris for p in t]
    centre = tuple(sum(p[k] for p in pts) / len(pts) for k in range(3))
    inward = 0
    for a, b, c in tris:
        n = cross(sub(b, a), sub(c, a))
        mid = tuple((a[k] + b[k] + c[k]) / 3.0 for k in range(3))
        if dot(n, sub(mid, centre)) < 0:
            inward += 1
    # Every edge of a closed surface is used once in each direction.
    edges = {}
    for t in tris:
        for e in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            edges[e] = edges.get(e, 0) + 1
    unmatched = sum(1 for e, n in edges.items() if n != 1 or edges.get((e[1], e[0])) != 1)
    shortest = min(math.dist(*e) for e in edges)
    print("%s: %d triangles, signed volume %.6g, %d facing the centre, %d unpaired edges, shortest edge %.6g"
          % (path, len(tris), volume, inward, unmatched, shortest))
    return 0 if volume > 0 and unmatched == 0 and shortest > 0.01 else 1


# --- command line -----------------------------------------------------------


def main(argv=None):
    ap = argparse.ArgumentParser(prog="dxfgen.py", description="Write closed 3DFACE models as DXF text.")
    sub_ = ap.add_subparsers(dest="shape", required=True)

    def shape(name, help_):
        p = sub_.add_parser(name, help=help_)
        p.add_argument("-o", "--output", default="-", help="file to write (default: standard output)")
        p.add_argument("--eol", choices=("crlf", "lf"), default="crlf", help="line ends (default crlf)")
        p.add_argument("--layer", default="0", help="layer name of every face (default 0)")
        p.add_argument("--no-header", action="store_true", help="write only the ENTITIES section")
        return p

    p = shape("torus", "closed torus of triangles")
    p.add_argument("--faces", type=int, default=2000, help="number of triangles, even (default 2000)")
    p.add_argument("--major", type=float, help="ring radius (default 2, larger for big counts)")
    p.add_argument("--minor", type=float, help="tube radius (default 0.4 x ring radius)")
    p = shape("cube", "cube of six quadrilaterals")
    p.add_argument("--size", type=float, default=2.0, help="side length (default 2)")
    p = shape("house", "box walls with a gable roof: quadrilaterals and triangles")
    p.add_argument("--width", type=float, default=3.0)
    p.add_argument("--depth", type=float, default=4.0)
    p.add_argument("--wall", type=float, default=2.0, help="wall height")
    p.add_argument("--ridge", type=float, default=1.2, help="roof ridge height above the walls")
    p = shape("cylinder", "quadrilateral sides, triangle caps")
    p.add_argument("--segments", type=int, default=32)
    p.add_argument("--radius", type=float, default=1.0)
    p.add_argument("--height", type=float, default=2.5)
    p = sub_.add_parser("check", help="report the winding of a DXF file's 3DFACEs")
    p.add_argument("file")

    a = ap.parse_args(argv)
    if a.shape == "check":
        return check(a.file)

    # Refuse bad sizes before anything is written.
    if a.shape == "torus":
        torus_grid(a.faces)
    if a.shape == "cylinder" and a.segments < 3:
        raise SystemExit("dxfgen: a cylinder needs at least 3 segments")
    eol = "\r\n" if a.eol == "crlf" else "\n"
    out = sys.stdout if a.output == "-" else open(a.output, "w", encoding="ascii", newline="")
    try:
        if out is sys.stdout:
            sys.stdout.reconfigure(newline="")
        w = DxfWriter(out, eol, a.layer, not a.no_header)
        if a.shape == "torus":
            info = write_torus(w, a.faces, a.major, a.minor)
        elif a.shape == "cube":
            info = write_cube(w, a.size)
        elif a.shape == "house":
            info = write_house(w, a.width, a.depth, a.wall, a.ridge)
        else:
            info = write_cylinder(w, a.segments, a.radius, a.height)
        w.close()
    finally:
        if out is not sys.stdout:
            out.close()
    print("%s; %d 3DFACEs" % (info, w.count), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
