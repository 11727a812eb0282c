#!/usr/bin/python3
"""Expected triangles of a DXF file under the all-mesh reading, computed with ezdxf.

    /usr/bin/python3 reference.py FILE

prints one triangle per line as nine numbers `x0 y0 z0 x1 y1 z1 x2 y2 z2`, in the order the
entities stand in model space.

ezdxf (Debian's python3-ezdxf) turns the text into group codes, gathers point codes into
points and decodes each entity's attributes; the reading rules below are applied here, on
that raw data, and not left to ezdxf's document model:

- Binary DXF files are decoded by ezdxf's binary_tags_loader and then read by the same rules
  as a text (a real stored from the double the file holds).
- The file is split into sections here. ezdxf.readfile merges block definitions whose names
  differ only in case (keeping the last base point) and also reads sections that follow
  ENTITIES; here the first definition of a name wins and reading ends at the ENDSEC of
  ENTITIES.
- Model space is the ENTITIES section less the entities with group 67 = 1. (ezdxf puts an
  entity in paper space by its owner handle first and by group 67 only without one.)
- 3DFACE: corners 0..3 from 10..13 / 20..23 / 30..33; without any of 13/23/33 the 4th
  corner repeats the 3rd. One triangle (c2, c1, c0) when c3 == c2 as single-precision
  floats after the placement, else (c3, c2, c1) and (c3, c1, c0).
- POLYLINE, flag 64 (polyface mesh): VERTEX records up to SEQEND; flags 64+128 make a mesh
  vertex (numbered from 1), 128 alone a face record whose corners are the vertices named by
  71..74 (zero or absent left out, the sign dropped). Three corners are read like a 3DFACE
  whose 4th corner repeats the 3rd, four like a four-cornered 3DFACE; fewer corners, or a
  number above the mesh vertices read so far, give nothing. (ezdxf's Polyface.faces() also
  takes vertices defined after the face record and reads faces differently.)
- POLYLINE, flag 16 (polygon mesh): the grid is M x N VERTEX records. A mesh smoothed by its
  writer (POLYLINE flag 4) holds the fitted surface (VERTEX flag 8) and the control frame
  (flag 16): when exactly 73 x 74 records (both above 0) have flag 8, the grid is those, M =
  73 and N = 74; otherwise the records with neither flag 8 nor 16, M = 71 and N = 72.
  v(m, n) is record m*N + n of the grid's records. Flag 1 closes M and flag 32 closes N;
  cell (m, n) is read like a 3DFACE of v(m,n), v(m+1,n), v(m+1,n+1), v(m,n+1); cells lacking
  a vertex record give nothing. (ezdxf's get_mesh_vertex_cache() takes the first 71 x 72
  VERTEX records whatever their flags, which mixes the fitted surface, the frame and the
  plain records of a smoothed mesh into a scrambled grid: its own reading is not used here.)
- MESH: the level-0 vertices and faces; a face of n >= 3 corners gives the triangles
  (v[n-1], v[k+1], v[k]) for k = n-3 down to 0, no corner comparison. (ezdxf's own mesh
  helpers triangulate differently.) A face naming a vertex that does not exist gives
  nothing here.
- INSERT: the named block's faces, less its base point, scaled by 41/42/43, turned by 50
  degrees about Z, moved to 10/20/30, in the OCS of 210/220/230. MINSERT copies (70
  columns, 71 rows, below 1 read as 1) sit at (col*44, row*45) turned by the rotation and
  not scaled, rows outer and columns inner, each distinct offset once. A negative
  determinant reverses every triangle's corners. Names match ignoring ASCII case; an INSERT
  of a missing block, of a block already being expanded, or one that would expand a 65th
  nested level gives nothing. (ezdxf's multi_insert() and virtual_entities() differ in
  order and in the handling of row and column counts below 1.)

Coordinates are computed in double precision (the reader uses extended precision) and
rounded to single precision once; compare the output with a tolerance.

Python 3 standard library and ezdxf only.
"""

import math
import struct
import sys

from ezdxf import recover
from ezdxf.entities import factory
from ezdxf.lldxf.const import DXFStructureError
from ezdxf.lldxf.extendedtags import ExtendedTags
from ezdxf.lldxf.tagger import ascii_tags_loader, binary_tags_loader, tag_compiler
from ezdxf.lldxf.tags import Tags
from ezdxf.math import OCS

MAX_DEPTH = 64  # nested block expansions allowed below model space

_ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")
_F3 = struct.Struct("<3f")


def fold(name):
    """Block name key: ASCII letters compared without case, every other byte as it is."""
    return name.translate(_ASCII_LOWER)


def to_float(p):
    """A point rounded to single precision (as Python floats)."""
    return _F3.unpack(_F3.pack(*p))


# --- reading ----------------------------------------------------------------


BINARY_SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"


def read_tags(path):
    """Compiled group codes of the file. Latin-1 keeps every byte of a name distinct, as
    the reader compares bytes; universal newlines accept LF, CR LF and CR. A binary DXF file
    is decoded by ezdxf's binary loader."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(BINARY_SENTINEL):
        return list(tag_compiler(iter(binary_tags_loader(data))))
    try:
        with open(path, encoding="latin-1", newline=None) as f:
            return list(tag_compiler(ascii_tags_loader(f)))
    except DXFStructureError as e:
        print("reference.py: %s: %s; reading with ezdxf's recover loader" % (path, e), file=sys.stderr)
        with open(path, "rb") as f:
            return list(recover.safe_tag_loader(f))


def split_sections(tags):
    """[(section name, [entity tag lists])] in file order, up to the ENDSEC of ENTITIES."""
    sections = []
    i, n = 0, len(tags)
    while i < n:
        t = tags[i]
        i += 1
        if t.code != 0:
            continue
        if t.value == "EOF":
            break
        if t.value != "SECTION":
            continue
        name = None
        if i < n and tags[i].code == 2:
            name = tags[i].value
            i += 1
        groups = []
        while i < n and not (tags[i].code == 0 and tags[i].value in ("ENDSEC", "EOF")):
            if tags[i].code == 0:
                groups.append([tags[i]])
            elif groups:
                groups[-1].append(tags[i])
            i += 1
        sections.append((name, groups))
        if name == "ENTITIES":
            break
        if i < n and tags[i].value == "ENDSEC":
            i += 1
    return sections


def load(group):
    return factory.load(ExtendedTags(Tags(group)))


def build_items(groups, model_space):
    """Entities that can give faces, with each POLYLINE's VERTEX records gathered:
    ("3DFACE", e), ("POLYLINE", e, [vertices]), ("MESH", e), ("INSERT", e)."""
    items = []
    i, n = 0, len(groups)
    while i < n:
        kind = groups[i][0].value
        i += 1
        if kind not in ("3DFACE", "POLYLINE", "MESH", "INSERT"):
            continue
        entity = load(groups[i - 1])
        item = (kind, entity)
        if kind == "POLYLINE":
            vertices = []
            while i < n and groups[i][0].value == "VERTEX":
                vertices.append(load(groups[i]))
                i += 1
            item = (kind, entity, vertices)
        if model_space and entity.dxf.get("paperspace", 0) == 1:
            continue
        items.append(item)
    return items


class Model:
    def __init__(self, path):
        self.blocks = {}  # folded name -> (base point, items)
        self.items = []
        for name, groups in split_sections(read_tags(path)):
            if name == "BLOCKS":
                self._read_blocks(groups)
            elif name == "ENTITIES":
                self.items = build_items(groups, model_space=True)

    def _read_blocks(self, groups):
        i, n = 0, len(groups)
        while i < n:
            if groups[i][0].value != "BLOCK":
                i += 1
                continue
            block = load(groups[i])
            i += 1
            start = i
            while i < n and groups[i][0].value != "ENDBLK":
                i += 1
            key = fold(block.dxf.get("name", ""))
            if key not in self.blocks:
                self.blocks[key] = (tuple(block.dxf.get("base_point", (0, 0, 0))), groups[start:i])
            i += 1
        # Entities are decoded only for the definitions kept.
        for key, (base, body) in self.blocks.items():
            self.blocks[key] = (base, build_items(body, model_space=False))


# --- placements -------------------------------------------------------------

IDENTITY = (((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0)), (0.0, 0.0, 0.0))


def apply(xf, p):
    (a, b, c), t = xf
    x, y, z = p
    return (
        a[0] * x + a[1] * y + a[2] * z + t[0],
        b[0] * x + b[1] * y + b[2] * z + t[1],
        c[0] * x + c[1] * y + c[2] * z + t[2],
    )


def compose(outer, inner):
    """outer after inner."""
    lo, to = outer
    li, ti = inner
    lin = tuple(tuple(sum(lo[r][k] * li[k][c] for k in range(3)) for c in range(3)) for r in range(3))
    return lin, apply(outer, ti)


def det(xf):
    (a, b, c), _ = xf
    return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])


def placements(insert, base):
    """Transforms of the block's coordinates for each copy of an INSERT / MINSERT."""
    dxf = insert.dxf
    sx, sy, sz = dxf.get("xscale", 1.0), dxf.get("yscale", 1.0), dxf.get("zscale", 1.0)
    angle = math.radians(dxf.get("rotation", 0.0))
    co, si = math.cos(angle), math.sin(angle)
    px, py, pz = dxf.get("insert", (0.0, 0.0, 0.0))
    ocs = OCS(dxf.get("extrusion", (0.0, 0.0, 1.0)))
    ux, uy, uz = tuple(ocs.ux), tuple(ocs.uy), tuple(ocs.uz)
    # OCS axes as columns, times the turn about Z, times the scale.
    rs = ((co * sx, -si * sy, 0.0), (si * sx, co * sy, 0.0), (0.0, 0.0, sz))
    lin = tuple(tuple(ux[r] * rs[0][c] + uy[r] * rs[1][c] + uz[r] * rs[2][c] for c in range(3)) for r in range(3))
    ocs_xf = (tuple((ux[r], uy[r], uz[r]) for r in range(3)), (0.0, 0.0, 0.0))
    lb = apply((lin, (0.0, 0.0, 0.0)), base)

    columns = max(dxf.get("column_count", 1), 1)
    rows = max(dxf.get("row_count", 1), 1)
    dc, dr = dxf.get("column_spacing", 0.0), dxf.get("row_spacing", 0.0)
    seen = set()
    for row in range(rows):
        for col in range(columns):
            ox, oy = col * dc, row * dr
            if (ox, oy) in seen:
                continue
            seen.add((ox, oy))
            # The offset turns with the insert but is not scaled; it is an OCS offset.
            q = (px + co * ox - si * oy, py + si * ox + co * oy, pz)
            w = apply(ocs_xf, q)
            yield lin, (w[0] - lb[0], w[1] - lb[1], w[2] - lb[2])


# --- faces ------------------------------------------------------------------


class Collector:
    def __init__(self, model):
        self.model = model
        self.triangles = []

    def face(self, xf, mirrored, corners):
        """A 3DFACE-like face from four block-coordinate corners."""
        c0, c1, c2, c3 = (to_float(apply(xf, c)) for c in corners)
        if c3 == c2:
            tris = [(c2, c1, c0)]
        else:
            tris = [(c3, c2, c1), (c3, c1, c0)]
        self._add(tris, mirrored)

    def _add(self, tris, mirrored):
        for t in tris:
            self.triangles.append((t[2], t[1], t[0]) if mirrored else t)

    def items(self, items, xf, mirrored, open_blocks):
        for item in items:
            kind, e = item[0], item[1]
            if kind == "3DFACE":
                self.face3d(e, xf, mirrored)
            elif kind == "POLYLINE":
                flags = e.dxf.get("flags", 0)
                if flags & 64:
                    self.polyface(item[2], xf, mirrored)
                elif flags & 16:
                    self.polymesh(e, item[2], xf, mirrored)
            elif kind == "MESH":
                self.mesh(e, xf, mirrored)
            elif kind == "INSERT":
                self.insert(e, xf, open_blocks)

    def face3d(self, e, xf, mirrored):
        dxf = e.dxf
        zero = (0.0, 0.0, 0.0)
        c = [tuple(dxf.get("vtx%d" % k, zero)) for k in range(3)]
        # ezdxf leaves vtx3 unset when none of 13/23/33 is present.
        c.append(tuple(dxf.get("vtx3")) if dxf.hasattr("vtx3") else c[2])
        self.face(xf, mirrored, c)

    def polyface(self, vertices, xf, mirrored):
        points = []
        for v in vertices:
            flags = v.dxf.get("flags", 0)
            if flags & 128 and flags & 64:
                points.append(tuple(v.dxf.get("location", (0.0, 0.0, 0.0))))
            elif flags & 128:
                idx = [abs(v.dxf.get(a, 0)) for a in ("vtx0", "vtx1", "vtx2", "vtx3")]
                idx = [k for k in idx if k != 0]
                if len(idx) < 3 or max(idx) > len(points):
                    continue
                c = [points[k - 1] for k in idx]
                if len(c) == 3:
                    c.append(c[2])
                self.face(xf, mirrored, c)

    def polymesh(self, e, vertices, xf, mirrored):
        dxf = e.dxf
        m_count, n_count, flags = dxf.get("m_count", 0), dxf.get("n_count", 0), dxf.get("flags", 0)

        def records(test):
            return [tuple(v.dxf.get("location", (0.0, 0.0, 0.0))) for v in vertices if test(v.dxf.get("flags", 0))]

        fitted = records(lambda f: f & 8)
        pts = records(lambda f: not f & (8 | 16))
        m_smooth, n_smooth = dxf.get("m_smooth_density", 0), dxf.get("n_smooth_density", 0)
        if flags & 4 and m_smooth > 0 and n_smooth > 0 and len(fitted) == m_smooth * n_smooth:
            m_count, n_count, pts = m_smooth, n_smooth, fitted
        if m_count < 1 or n_count < 1:
            return
        pts = pts[: m_count * n_count]
        m_cells = m_count if flags & 1 else m_count - 1
        n_cells = n_count if flags & 32 else n_count - 1
        # Rows at or past the last vertex record give no cell.
        m_cells = min(m_cells, (len(pts) + n_count - 1) // n_count)

        def at(m, n):
            k = (m % m_count) * n_count + (n % n_count)
            return pts[k] if k < len(pts) else None

        for m in range(m_cells):
            for n in range(n_cells):
                c = [at(m, n), at(m + 1, n), at(m + 1, n + 1), at(m, n + 1)]
                if None not in c:
                    self.face(xf, mirrored, c)

    def mesh(self, e, xf, mirrored):
        v = [to_float(apply(xf, p)) for p in e.vertices]
        for f in e.faces:
            f = list(f)
            if len(f) < 3 or min(f) < 0 or max(f) >= len(v):
                continue
            last = v[f[-1]]
            self._add([(last, v[f[k + 1]], v[f[k]]) for k in range(len(f) - 3, -1, -1)], mirrored)

    def insert(self, e, xf, open_blocks):
        key = fold(e.dxf.get("name", ""))
        block = self.model.blocks.get(key)
        if block is None or key in open_blocks or len(open_blocks) >= MAX_DEPTH:
            return
        base, items = block
        for placement in placements(e, base):
            inner = compose(xf, placement)
            self.items(items, inner, det(inner) < 0, open_blocks + (key,))


def triangles(path):
    """The expected triangles of a DXF file, each a tuple of three (x, y, z) tuples."""
    model = Model(path)
    c = Collector(model)
    c.items(model.items, IDENTITY, False, ())
    return c.triangles


def format_triangle(t):
    return " ".join(repr(v) for p in t for v in p)


def main(argv):
    if len(argv) != 2:
        print("usage: reference.py FILE", file=sys.stderr)
        return 2
    try:
        tris = triangles(argv[1])
    except (OSError, DXFStructureError) as e:
        print("reference.py: %s" % e, file=sys.stderr)
        return 1
    sys.stdout.write("".join(format_triangle(t) + "\n" for t in tris))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
