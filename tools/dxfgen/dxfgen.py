#!/usr/bin/env python3
"""Writes closed test models as DXF text files: 3DFACE entities, a polyface mesh, or
block INSERTs.

Shapes:
  torus           triangles only (corner 3 repeats corner 2), any even face count;
                  with --quads, quadrilaterals (each two triangles)
  polyface-torus  the quadrilateral torus as one POLYLINE polyface mesh
  block-grid      a torus of triangles in one block, placed by many INSERTs
                  (or, with --expand, the same faces written out as 3DFACEs)
  cube            six quadrilaterals
  house           box walls and a gable roof: quadrilaterals and two triangles
  cylinder        quadrilateral sides, triangle-fan caps

Every face is written with its corners 0, 1, 2 running clockwise when seen from
outside the solid. The viewer stores a 3DFACE's corners in reverse order and
takes counter-clockwise triangles as front faces, so this is the side it shows.
(A quadrilateral c0 c1 c2 c3 becomes the triangles c3 c2 c1 and c3 c1 c0.)
A polyface face lists its vertices in the same order as the 3DFACE would, and an
INSERT of block-grid only moves the block, so the same holds for them.

The `check` command reads a file back, rebuilds the triangles the way the viewer
does (c2 c1 c0, or c3 c2 c1 + c3 c1 c0 for a quadrilateral; polyface faces and
moved block faces alike) and reports the signed volume they enclose, the
triangles facing the model's centre, the edges not used once in each direction
and the shortest edge. A closed model wound for outside viewing has a positive
volume and no unpaired edge.

Python 3 standard library only.
"""

import argparse
import math
import sys
from operator import add

# Field layout of one 3DFACE; %s are the twelve coordinate texts.
_FACE_CODES = (10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33)

# Decimals of block-grid coordinates: fixed, so that a block coordinate plus a whole-number
# offset prints as the exact decimal sum.
_GRID_DECIMALS = 4


def fmt(value):
    """Six significant digits, no negative zero, no exponent for round-off noise."""
    if abs(value) < 1e-9:
        return "0"
    text = "%.6g" % value
    return "0" if text in ("-0", "0") else text


class DxfWriter:
    """Streams a DXF file: optional header, sections of entities, EOF.

    Text goes through a list of pieces written in large blocks; each entity is one
    %-formatting of a template made for the file's line ends and layer.
    """

    def __init__(self, out, eol, layer, header):
        self.out = out
        self.eol = eol
        self.layer = layer
        self.count = 0  # 3DFACEs written
        self._buffer = []
        e = eol
        lay = layer.replace("%", "%%")
        fields = "".join("%d%s%%s%s" % (code, e, e) for code in _FACE_CODES)
        self._face = "0" + e + "3DFACE" + e + "8" + e + lay + e + fields
        number = "%%.%df" % _GRID_DECIMALS
        fields = "".join("%d%s%s%s" % (code, e, number, e) for code in _FACE_CODES)
        self._face_values = "0" + e + "3DFACE" + e + "8" + e + lay + e + fields
        if header:
            self.pairs((0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (0, "ENDSEC"))

    def pairs(self, *pairs):
        """Group codes and values as they stand."""
        e = self.eol
        self._buffer.append("".join("%d%s%s%s" % (code, e, value, e) for code, value in pairs))

    def section(self, name):
        self.pairs((0, "SECTION"), (2, name))

    def end_section(self):
        self.pairs((0, "ENDSEC"))

    def face(self, c0, c1, c2, c3=None):
        """One 3DFACE from corner texts (x, y, z); a triangle repeats corner 2."""
        if c3 is None:
            c3 = c2
        self._buffer.append(self._face % (c0 + c1 + c2 + c3))
        self.count += 1
        if len(self._buffer) >= 4096:
            self.flush()

    def face_values(self, values):
        """One 3DFACE from its twelve coordinates as numbers, written with fixed decimals."""
        self._buffer.append(self._face_values % values)
        self.count += 1
        if len(self._buffer) >= 4096:
            self.flush()

    def append(self, text):
        """Ready-made text (built from templates by the caller)."""
        self._buffer.append(text)
        if len(self._buffer) >= 4096:
            self.flush()

    def flush(self):
        self.out.write("".join(self._buffer))
        self._buffer.clear()

    def close(self):
        self.flush()
        self.out.write("0" + self.eol + "EOF" + self.eol)


def point(x, y, z):
    return (fmt(x), fmt(y), fmt(z))


# --- shapes -----------------------------------------------------------------


def torus_grid(faces, per_cell=2):
    """Segments (around the axis, around the tube) giving exactly `faces` faces, each grid
    cell being `per_cell` faces (2 triangles or 1 quadrilateral)."""
    if per_cell == 2 and (faces < 18 or faces % 2):
        raise SystemExit("dxfgen: a torus needs an even number of faces, at least 18")
    if per_cell == 1 and faces < 9:
        raise SystemExit("dxfgen: a torus of quadrilaterals needs at least 9 faces")
    cells = faces // per_cell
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


def grid_point(x, y, z):
    """A block-grid point: coordinates rounded to fixed decimals, without negative zero."""
    return (round(x, _GRID_DECIMALS) or 0.0, round(y, _GRID_DECIMALS) or 0.0, round(z, _GRID_DECIMALS) or 0.0)


def torus_points(ring, tube, major, minor, convert=point):
    """Radii (defaults filled in) and the grid of points P(u, v), each given by convert(x, y, z)."""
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
            row.append(convert(d * cu, d * su, minor * math.sin(v)))
        grid.append(row)
    return major, minor, grid


def torus_info(ring, tube, major, minor):
    return "%d x %d segments, radii %s and %s" % (ring, tube, fmt(major), fmt(minor))


def write_torus(w, faces, major, minor, quads=False):
    ring, tube = torus_grid(faces, 1 if quads else 2)
    major, minor, grid = torus_points(ring, tube, major, minor)
    # P(u, v) has the outward normal dP/du x dP/dv, so (u,v) -> (u,v+1) ->
    # (u+1,v+1) runs clockwise seen from outside.
    for i in range(ring):
        r0, r1 = grid[i], grid[(i + 1) % ring]
        for j in range(tube):
            k = (j + 1) % tube
            if quads:
                w.face(r0[j], r0[k], r1[k], r1[j])
            else:
                w.face(r0[j], r0[k], r1[k])
                w.face(r0[j], r1[k], r1[j])
    kind = "torus of quadrilaterals" if quads else "torus"
    return "%s: %s" % (kind, torus_info(ring, tube, major, minor))


def write_polyface_torus(w, faces, major, minor):
    """The quadrilateral torus as one polyface mesh: ring x tube vertices, then one face
    record per cell naming the corners in the order of the 3DFACE quadrilateral."""
    ring, tube = torus_grid(faces, 1)
    major, minor, pts = torus_points(ring, tube, major, minor)
    e = w.eol
    lay = w.layer.replace("%", "%%")
    count = ring * tube
    w.pairs((0, "POLYLINE"), (8, w.layer), (66, 1), (10, 0), (20, 0), (30, 0), (70, 64), (71, count), (72, count))
    vertex = e.join(["0", "VERTEX", "8", lay, "10", "%s", "20", "%s", "30", "%s", "70", "192", ""])
    for row in pts:
        for p in row:
            w.append(vertex % p)
    record = e.join(["0", "VERTEX", "8", lay, "10", "0", "20", "0", "30", "0", "70", "128",
                     "71", "%d", "72", "%d", "73", "%d", "74", "%d", ""])
    for i in range(ring):
        a, b = i * tube + 1, (i + 1) % ring * tube + 1  # numbers of rows i and i + 1, from 1
        for j in range(tube):
            k = (j + 1) % tube
            w.append(record % (a + j, a + k, b + k, b + j))
    w.pairs((0, "SEQEND"), (8, w.layer))
    return "polyface torus: %s; %d vertices, %d faces" % (torus_info(ring, tube, major, minor), count, count)


def write_block_grid(w, block_faces, placements, expand, major, minor, name="TORUS"):
    """A torus of `block_faces` triangles in one block, placed `placements` times by INSERTs
    on a square grid in the XY plane, far enough apart not to touch; with `expand`, the
    placed faces are written as 3DFACEs instead (the same numbers: the offsets are whole)."""
    ring, tube = torus_grid(block_faces, 2)
    major, minor, pts = torus_points(ring, tube, major, minor, grid_point)
    faces = []
    for i in range(ring):
        r0, r1 = pts[i], pts[(i + 1) % ring]
        for j in range(tube):
            k = (j + 1) % tube
            faces.append(r0[j] + r0[k] + r1[k] + r1[k])
            faces.append(r0[j] + r1[k] + r1[j] + r1[j])
    spacing = math.ceil(2 * (major + minor)) + 1
    columns = math.ceil(math.sqrt(placements))
    offsets = [(p % columns * spacing, p // columns * spacing, 0) for p in range(placements)]
    if expand:
        w.section("ENTITIES")
        for ox, oy, oz in offsets:
            shift = (ox, oy, oz) * 4
            for f in faces:
                w.face_values(tuple(map(add, f, shift)))
        info = "%d 3DFACEs" % w.count
    else:
        w.section("BLOCKS")
        w.pairs((0, "BLOCK"), (8, w.layer), (2, name), (70, 0), (10, 0), (20, 0), (30, 0), (3, name))
        for f in faces:
            w.face_values(f)
        w.pairs((0, "ENDBLK"), (8, w.layer))
        w.end_section()
        w.section("ENTITIES")
        e = w.eol
        insert = e.join(["0", "INSERT", "8", w.layer.replace("%", "%%"), "2", name, "10", "%d", "20", "%d", "30",
                         "%d", ""])
        for o in offsets:
            w.append(insert % o)
        info = "%d 3DFACEs in the block, %d INSERTs" % (w.count, placements)
    rows = math.ceil(placements / columns)
    return "block grid: torus of %d triangles (%s), %d placements on %d x %d, spacing %d; %s" % (
        block_faces, torus_info(ring, tube, major, minor), placements, columns, rows, spacing, info)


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


def _build(corners, out):
    c0, c1, c2, c3 = (tuple(c) for c in corners)
    if c3 == c2:
        out.append((c2, c1, c0))
    else:
        out.append((c3, c2, c1))
        out.append((c3, c1, c0))


def read_triangles(path):
    """The triangles the viewer builds from a file of ours: 3DFACEs (corners as they stand
    from the previous 3DFACE when a code is missing), polyface meshes (POLYLINE flag 64), and
    INSERTs that only move a block (the block's faces less its base point, plus the insert
    point), all read from the ENTITIES section and the blocks of the BLOCKS section."""
    with open(path, "rb") as f:
        lines = f.read().decode("ascii").replace("\r\n", "\n").split("\n")
    corners = [[0.0] * 3 for _ in range(4)]
    tris = []  # faces of the current block, or of model space
    model = tris
    blocks = {}  # name in lower case -> (base point, triangles)
    inserts = []  # (name, point) in model space
    section = None
    kind = None  # type of the entity being read
    attrs = {}  # its other group codes
    poly = None  # (vertices, triangles) of the polyface being read
    block = None  # (name, base, triangles) of the block being read

    def finish():
        nonlocal tris, block, poly
        if kind == "3DFACE":
            _build(corners, tris)
        elif kind == "POLYLINE":
            poly = ([], tris) if int(attrs.get(70, 0)) & 64 else None
        elif kind == "VERTEX" and poly is not None:
            flags = int(attrs.get(70, 0))
            if flags & 192 == 192:
                poly[0].append(tuple(float(attrs.get(c, 0)) for c in (10, 20, 30)))
            elif flags & 128:
                idx = [abs(int(attrs[c])) for c in (71, 72, 73, 74) if int(attrs.get(c, 0))]
                if len(idx) >= 3 and max(idx) <= len(poly[0]):
                    c = [poly[0][k - 1] for k in idx]
                    _build(c + [c[2]] if len(c) == 3 else c, poly[1])
        elif kind == "SEQEND":
            poly = None
        elif kind == "BLOCK":
            tris = []
            block = (attrs.get(2, "").lower(), tuple(float(attrs.get(c, 0)) for c in (10, 20, 30)), tris)
        elif kind == "ENDBLK" and block is not None:
            blocks.setdefault(block[0], block[1:])
            tris, block = model, None
        elif kind == "INSERT":
            if any(c in attrs for c in (41, 42, 43, 50, 70, 71, 210, 220, 230)):
                raise SystemExit("dxfgen: %s: only INSERTs that move a block are read" % path)
            inserts.append((attrs.get(2, "").lower(), tuple(float(attrs.get(c, 0)) for c in (10, 20, 30))))

    for i in range(0, len(lines) - 1, 2):
        code, value = int(lines[i]), lines[i + 1]
        if code == 0:
            if section in ("ENTITIES", "BLOCKS"):
                finish()
            kind, attrs = value, {}
            if value == "ENDSEC":
                if section == "ENTITIES":
                    break
                section = None
            elif value == "EOF":
                break
        elif kind == "SECTION" and code == 2:
            section = value
        elif kind == "3DFACE" and code in _FACE_CODES:
            corners[code % 10][code // 10 - 1] = float(value)
        else:
            attrs[code] = value
    for name, (px, py, pz) in inserts:
        if name not in blocks:
            raise SystemExit("dxfgen: %s: no block %s" % (path, name))
        (bx, by, bz), faces = blocks[name]
        dx, dy, dz = px - bx, py - by, pz - bz
        model.extend(tuple((p[0] + dx, p[1] + dy, p[2] + dz) for p in t) for t in faces)
    return model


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
        p.add_argument("--layer", default="0", help="layer name of every entity (default 0)")
        p.add_argument("--no-header", action="store_true", help="write no HEADER section")
        return p

    def radii(p):
        p.add_argument("--major", type=float, help="ring radius (default 2, larger for big counts)")
        p.add_argument("--minor", type=float, help="tube radius (default 0.4 x ring radius)")

    p = shape("torus", "closed torus of triangles, or of quadrilaterals with --quads")
    p.add_argument("--faces", type=int, default=2000,
                   help="number of 3DFACEs: triangles, even (default 2000); with --quads quadrilaterals")
    p.add_argument("--quads", action="store_true", help="quadrilaterals, each two triangles")
    radii(p)
    p = shape("polyface-torus", "the quadrilateral torus as one POLYLINE polyface mesh")
    p.add_argument("--faces", type=int, default=1000, help="number of four-cornered faces (default 1000)")
    radii(p)
    p = shape("block-grid", "one block of a triangle torus placed by many INSERTs")
    p.add_argument("--block-faces", type=int, default=2000, help="triangles in the block, even (default 2000)")
    p.add_argument("--placements", type=int, default=100, help="INSERTs of the block (default 100)")
    p.add_argument("--expand", action="store_true", help="write the placed faces as 3DFACEs, no block")
    radii(p)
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
    p = sub_.add_parser("check", help="report the winding of the faces of a DXF file of ours")
    p.add_argument("file")

    a = ap.parse_args(argv)
    if a.shape == "check":
        return check(a.file)

    # Refuse bad sizes before anything is written.
    if a.shape == "torus":
        torus_grid(a.faces, 1 if a.quads else 2)
    if a.shape == "polyface-torus":
        torus_grid(a.faces, 1)
    if a.shape == "block-grid":
        torus_grid(a.block_faces, 2)
        if a.placements < 1:
            raise SystemExit("dxfgen: block-grid needs at least 1 placement")
    if a.shape == "cylinder" and a.segments < 3:
        raise SystemExit("dxfgen: a cylinder needs at least 3 segments")
    eol = "\r\n" if a.eol == "crlf" else "\n"
    out = sys.stdout if a.output == "-" else open(a.output, "w", encoding="ascii", newline="")
    try:
        if out is sys.stdout:
            sys.stdout.reconfigure(newline="")
        w = DxfWriter(out, eol, a.layer, not a.no_header)
        if a.shape != "block-grid":
            w.section("ENTITIES")
        if a.shape == "torus":
            info = write_torus(w, a.faces, a.major, a.minor, a.quads)
        elif a.shape == "polyface-torus":
            info = write_polyface_torus(w, a.faces, a.major, a.minor)
        elif a.shape == "block-grid":
            info = write_block_grid(w, a.block_faces, a.placements, a.expand, a.major, a.minor)
        elif a.shape == "cube":
            info = write_cube(w, a.size)
        elif a.shape == "house":
            info = write_house(w, a.width, a.depth, a.wall, a.ridge)
        else:
            info = write_cylinder(w, a.segments, a.radius, a.height)
        w.end_section()
        w.close()
    finally:
        if out is not sys.stdout:
            out.close()
    if a.shape in ("polyface-torus", "block-grid"):
        print(info, file=sys.stderr)
    else:
        print("%s; %d 3DFACEs" % (info, w.count), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
