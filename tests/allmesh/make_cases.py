#!/usr/bin/python3
"""Writes the DXF files that the all-mesh reading is checked on.

    /usr/bin/python3 make_cases.py OUTDIR

Most files are written by ezdxf in several DXF versions (NAME_VERSION.dxf, LF line ends;
NAME_VERSION_crlf.dxf is a CR LF copy; NAME_VERSION_bin.dxf the same drawing saved by ezdxf as
binary DXF, with one-byte group codes for R12 and two-byte ones after). Files named own_*.dxf are written here as plain text,
for what ezdxf would normalise away when writing; each comes with own_*.expect, the triangles
worked out by hand in the output format of reference.py, which compare.py also holds
reference.py to.

Python 3 standard library and ezdxf only.
"""

import os
import sys

import ezdxf

VERSIONS = ("R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018")


def has_mesh(doc):
    return doc.dxfversion >= ezdxf.const.DXF2000


def new_block(doc, name, base=(0, 0, 0)):
    return doc.blocks.new(name, base_point=base)


def polyline(layout, flags, records, m_count=0, n_count=0, smooth=None):
    """A POLYLINE with exactly the given VERTEX records: (location, vertex flags, indices),
    indices a dict of 71..74 values (codes absent from it are not written); `smooth` the
    (73, 74) densities of a smoothed surface."""
    pl = layout.add_polyline3d([], dxfattribs={"flags": flags})
    pl.dxf.flags = flags
    pl.dxf.m_count = m_count
    pl.dxf.n_count = n_count
    if smooth is not None:
        pl.dxf.m_smooth_density, pl.dxf.n_smooth_density = smooth
    for location, vflags, indices in records:
        pl.append_vertex(location)
        v = pl.vertices[-1]
        v.dxf.flags = vflags
        for code, value in indices.items():
            v.dxf.set("vtx%d" % (code - 71), value)
    return pl


def mesh_vertex(p):
    return (p, 192, {})


def face_record(*indices, absent=()):
    return ((0, 0, 0), 128, {71 + k: v for k, v in enumerate(indices) if 71 + k not in absent})


def grid_point(m, n, origin=(0.0, 0.0, 0.0)):
    ox, oy, oz = origin
    return (ox + 2.0 * m + 0.25 * n, oy + 1.5 * n, oz + 0.3 * m * n + 0.1 * m)


def polymesh(layout, m_count, n_count, flags, records=None, origin=(0, 0, 0)):
    """A polygon mesh; `records` lists (m, n) grid points or ("ctrl", m, n) spline frame
    control points, default every point of the M x N grid in order."""
    if records is None:
        records = [(m, n) for m in range(m_count) for n in range(n_count)]
    rows = []
    for r in records:
        if r[0] == "ctrl":
            p = grid_point(r[1] + 0.5, r[2] + 0.5, origin)
            rows.append(((p[0], p[1], p[2] + 5.0), 64 | 16, {}))
        else:
            rows.append((grid_point(r[0], r[1], origin), 64, {}))
    return polyline(layout, 16 | flags, rows, m_count, n_count)


def smoothed_polymesh(layout, flags, frame, surface, fitted=None, plain=(), fitted_first=False, origin=(0, 0, 0)):
    """A polygon mesh smoothed by its writer (POLYLINE flag 4): the control frame of
    frame = (M, N) records (VERTEX flag 16), the fitted surface of surface = (73, 74) records
    (flag 8; `fitted` of them, default all) and `plain` grid points (neither flag)."""
    m_count, n_count = frame
    m_smooth, n_smooth = surface
    ox, oy, oz = origin
    frame_rows = [((ox + 3.0 * m, oy + 2.0 * n, oz + 5.0), 64 | 16, {}) for m in range(m_count) for n in range(n_count)]
    scale_m = 3.0 * (m_count - 1) / max(m_smooth - 1, 1)
    scale_n = 2.0 * (n_count - 1) / max(n_smooth - 1, 1)
    fitted_rows = [((ox + scale_m * m, oy + scale_n * n, oz + 0.2 * m * n), 64 | 8, {})
                   for m in range(m_smooth) for n in range(n_smooth)]
    fitted_rows = fitted_rows[: m_smooth * n_smooth if fitted is None else fitted]
    plain_rows = [(grid_point(m, n, origin), 64, {}) for m, n in plain]
    rows = fitted_rows + frame_rows if fitted_first else frame_rows + fitted_rows
    return polyline(layout, 16 | 4 | flags, rows + plain_rows, m_count, n_count, smooth=(m_smooth, n_smooth))


def add_mesh(layout, vertices, faces):
    mesh = layout.add_mesh()
    with mesh.edit_data() as data:
        data.vertices = vertices
        data.faces = faces
    return mesh


# --- cases ------------------------------------------------------------------


def build_faces(doc):
    """3DFACE triangles and quadrilaterals in model space and in a block."""
    for layout, dz in ((doc.modelspace(), 0.0), (new_block(doc, "FaceBlock", (2, 1, 0)), 10.0)):
        layout.add_3dface([(0, 0, dz), (4, 0, dz), (4, 3, dz)])
        layout.add_3dface([(0, 0, 1 + dz), (4, 0, 1 + dz), (4, 3, 2 + dz), (0, 3, 1 + dz)])  # not planar
        layout.add_3dface([(-5, -5, dz), (-1, -5, dz), (-1, -1, dz), (-5, -5, dz)])  # 4th = 1st
        layout.add_3dface([(10, 0, dz), (12, 0, dz), (12, 0, dz), (10, 2, dz)])  # 3rd = 2nd
        layout.add_3dface([(5, 5, dz), (6, 5, dz), (6, 6, dz), (6, 6, dz)])  # 4th = 3rd
        # 4th and 3rd differ as floats near 1, not once the block has moved them near 20.
        layout.add_3dface([(1, 0, dz), (2, 0, dz), (1, 1, dz), (1.0000003, 1, dz)])
        layout.add_3dface(
            [(100.25, -200.5, 300.125), (101.5, -200.5, 300.125), (101.5, -199.25, 301.0), (100.25, -199.25, 301.0)]
        )
    msp = doc.modelspace()
    msp.add_blockref("FaceBlock", (20, 0, 0))
    msp.add_blockref("FaceBlock", (30, 5, 2))


def polyface_records(o=(0.0, 0.0, 0.0)):
    def v(x, y, z):
        return mesh_vertex((o[0] + x, o[1] + y, o[2] + z))

    return [
        v(0, 0, 0), v(4, 0, 0), v(4, 4, 0), v(0, 4, 0), v(0, 0, 4), v(4, 0, 4),  # 1..6
        face_record(1, 2, 3),  # three corners, no 74
        face_record(1, 3, 4, 5),
        face_record(-2, 3, -4),  # hidden edges
        face_record(1, 2, 0, 5),  # a zero between corners
        face_record(1, 2),  # edge record
        face_record(2, 3, 0, 0),  # edge record
        face_record(1, 2, 9),  # no vertex 9
        face_record(2, 6, 7),  # vertex 7 comes later
        v(8, 8, 8),  # 7
        face_record(2, 6, 7),
        face_record(3, 4, 6, 6),  # 4th = 3rd
        face_record(4, 5, 6, 4),  # 4th = 1st
        ((9, 9, 9), 64, {}),  # neither mesh vertex nor face: not numbered
        v(0, 8, 0),  # 8
        face_record(6, 7, 8),
        face_record(5, 7, 0, 8, absent=(73,)),  # 73 absent
        face_record(-5, -6, -7, -8),
    ]


def build_polyface(doc):
    """Polyface meshes: three and four corners, hidden edges, edge records, bad numbers."""
    msp = doc.modelspace()
    polyline(msp, 64, polyface_records(), 8, 13)
    blk = new_block(doc, "PolyfaceBlock", (1, 1, 0))
    polyline(blk, 64, polyface_records((0, 0, 1)), 8, 13)
    msp.add_blockref("PolyfaceBlock", (20, 0, 0), dxfattribs={"rotation": 60, "xscale": -1.5})
    msp.add_blockref("PolyfaceBlock", (40, 0, 0), dxfattribs={"zscale": 2})


def build_polymesh(doc):
    """Polygon meshes open and closed in M, N or both, with control points and short or
    long vertex lists."""
    msp = doc.modelspace()
    polymesh(msp, 3, 4, 0)
    polymesh(msp, 4, 3, 1, origin=(20, 0, 0))  # closed in M
    polymesh(msp, 3, 5, 32, origin=(40, 0, 0))  # closed in N
    polymesh(msp, 4, 5, 1 | 32, origin=(60, 0, 0))  # closed in both
    # Spline frame control points among the vertices are left out.
    recs = [("ctrl", 0, 0)] + [(m, n) for m in range(3) for n in range(4)]
    recs.insert(6, ("ctrl", 1, 1))
    recs.append(("ctrl", 2, 2))
    polymesh(msp, 3, 4, 0, recs, origin=(0, 20, 0))
    short = [(m, n) for m in range(3) for n in range(4)][:10]  # last row half there
    polymesh(msp, 3, 4, 0, short, origin=(20, 20, 0))
    polymesh(msp, 3, 3, 1, [(m, n) for m in range(3) for n in range(3)][:7], origin=(40, 20, 0))
    extra = [(m, n) for m in range(4) for n in range(4)]  # 16 records for 3 x 4
    polymesh(msp, 3, 4, 0, extra, origin=(60, 20, 0))
    # A cell whose 4th corner equals its 3rd is one triangle.
    polyline(msp, 16, [((0, 40, 0), 64, {}), ((1, 41, 0), 64, {}), ((1, 40, 0), 64, {}), ((1, 41, 0), 64, {})], 2, 2)
    # Smoothed by their writer: the fitted surface when it has 73 x 74 records, else the
    # records that are neither fitted nor frame, 71 x 72.
    smoothed_polymesh(msp, 0, (3, 4), (5, 6), origin=(0, 60, 0))
    smoothed_polymesh(msp, 1, (3, 3), (4, 4), fitted_first=True, origin=(20, 60, 0))  # closed in M
    smoothed_polymesh(msp, 32, (2, 4), (3, 7), origin=(40, 60, 0))  # closed in N
    smoothed_polymesh(msp, 0, (2, 2), (4, 4), fitted=15, plain=[(m, n) for m in range(2) for n in range(2)],
                      origin=(60, 60, 0))  # a fitted record short
    blk = new_block(doc, "PolymeshBlock", (0, 0, 1))
    polymesh(blk, 3, 3, 32)
    smoothed_polymesh(blk, 0, (2, 3), (3, 4), origin=(0, 10, 0))
    msp.add_blockref("PolymeshBlock", (0, -20, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "zscale": 3})
    msp.add_blockref("PolymeshBlock", (20, -20, 0), dxfattribs={"yscale": -1, "rotation": 200})


MESH_VERTICES = [
    (0, 0, 0), (3, 0, 0), (4, 2, 0), (3, 4, 1), (0, 4, 1), (-1, 2, 0.5),  # 0..5 a hexagon
    (0, 0, 5), (2, 0, 5), (2, 2, 6),  # 6..8
]
MESH_FACES = [
    (6, 7, 8),
    (0, 1, 7, 6),
    (0, 1, 2, 3, 4),
    (0, 1, 2, 3, 4, 5),
    (5, 4),  # two corners: no face
    (8, 2, 3, 7),
]


def build_mesh(doc):
    """MESH faces of 3, 4, 5 and 6 corners, in model space and in a block."""
    if not has_mesh(doc):
        return
    msp = doc.modelspace()
    add_mesh(msp, MESH_VERTICES, MESH_FACES)
    blk = new_block(doc, "MeshBlock", (1, 0, 0))
    add_mesh(blk, MESH_VERTICES, MESH_FACES)
    msp.add_blockref("MeshBlock", (20, 0, 0), dxfattribs={"rotation": 75, "xscale": -1})
    msp.add_blockref("MeshBlock", (40, 0, 0), dxfattribs={"extrusion": (1, 1, 1)})


INSERTS = [
    # (insert point, attributes) of one block placed many ways
    ((0, 0, 0), {}),
    ((10, 0, 0), {"rotation": 30}),
    ((20, 0, 0), {"xscale": 2.5, "yscale": 2.5, "zscale": 2.5}),
    ((30, 0, 0), {"xscale": 2, "yscale": 0.5, "zscale": 3, "rotation": 45}),
    ((40, 0, 0), {"xscale": -1}),  # mirrored
    ((50, 0, 0), {"yscale": -1.5, "rotation": 120}),  # mirrored
    ((60, 0, 0), {"xscale": -1, "yscale": -1, "zscale": -1}),  # mirrored
    ((70, 0, 0), {"xscale": -1, "yscale": -1}),  # half a turn, not mirrored
    ((5, 5, 2), {"extrusion": (0, 0, -1)}),
    ((3, 4, 5), {"extrusion": (1, 2, 3), "rotation": 15, "xscale": 1.5, "yscale": 1.5, "zscale": 1.5}),
    ((1, 2, 3), {"extrusion": (0.01, 0.005, 1), "rotation": 10}),  # within 1/64 of Z
    ((1, 2, 3), {"extrusion": (0.02, 0, 1), "rotation": 10}),  # just outside
    ((6, 0, -3), {"extrusion": (0, -1, 0), "zscale": -2, "rotation": 33}),  # mirrored
]


def tile_block(doc, name):
    blk = new_block(doc, name, (1, 2, 0.5))
    blk.add_3dface([(0, 0, 0), (3, 0, 0), (0, 2, 1)])
    blk.add_3dface([(1, 1, 0), (4, 1, 0), (4, 4, 0.5), (1, 4, 0)])
    return blk


def build_insert(doc):
    """One block placed turned, scaled, mirrored and in other OCSs."""
    tile_block(doc, "Tile")
    msp = doc.modelspace()
    for point, attribs in INSERTS:
        msp.add_blockref("Tile", point, dxfattribs=dict(attribs))


def build_nested(doc):
    """Blocks three levels deep, each level placed differently, with every kind of face."""
    l3 = new_block(doc, "Level3", (0.5, 0.5, 0))
    l3.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0.25)])
    polyline(l3, 64, [mesh_vertex((0, 0, 1)), mesh_vertex((1, 0, 1)), mesh_vertex((1, 1, 1)),
                      mesh_vertex((0, 1, 1)), face_record(1, 2, 3, 4), face_record(1, 3, 4)], 4, 2)
    polymesh(l3, 2, 3, 0, origin=(0, 0, 2))
    if has_mesh(doc):
        add_mesh(l3, MESH_VERTICES, MESH_FACES)
    l2 = new_block(doc, "Level2", (1, 0, 0))
    l2.add_3dface([(0, 0, 0), (2, 0, 0), (0, 2, 0)])
    l2.add_blockref("Level3", (2, 0, 0), dxfattribs={"rotation": 90, "xscale": -1})
    l1 = new_block(doc, "Level1", (0, 0, 1))
    l1.add_3dface([(0, 0, 0), (3, 0, 0), (3, 3, 0), (0, 3, 0.5)])
    l1.add_blockref("Level2", (0, 3, 0), dxfattribs={"xscale": 2, "extrusion": (0, 1, 1)})
    msp = doc.modelspace()
    msp.add_blockref("Level1", (5, 5, 5), dxfattribs={"rotation": 30})
    msp.add_blockref("Level1", (-5, 0, 0), dxfattribs={"xscale": -1})  # Level3 mirrored twice


def build_minsert(doc):
    """MINSERT arrays, turned, scaled, mirrored, with spacings of 0."""
    blk = new_block(doc, "Cell", (0.5, 0.5, 0))
    blk.add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0)])
    blk.add_3dface([(1, 1, 0), (2, 1, 0), (2, 2, 0.5), (1, 2, 0)])
    msp = doc.modelspace()
    arrays = [
        ((0, 0, 0), 3, 2, 4, 5, {"rotation": 30, "xscale": 2, "yscale": 2, "zscale": 2}),
        ((30, 0, 0), 3, 2, 0, 3, {}),  # columns at one place
        ((40, 0, 0), 4, 4, 0, 0, {}),  # one copy
        ((50, 0, 0), 2, 2, -3, 2, {"xscale": -1, "rotation": 90}),
        ((5, 5, 0), 2, 3, 2, 2, {"extrusion": (0, 0, -1)}),
        ((0, 30, 0), 2, 2, 3, 3, {"extrusion": (1, 0, 1), "rotation": 20, "yscale": 3}),
    ]
    for point, cols, rows, dc, dr, attribs in arrays:
        ins = msp.add_blockref("Cell", point, dxfattribs=dict(attribs))
        ins.dxf.column_count = cols
        ins.dxf.row_count = rows
        ins.dxf.column_spacing = dc
        ins.dxf.row_spacing = dr


def build_forward(doc):
    """A block that places a block defined after it in BLOCKS; an INSERT of no block."""
    first = new_block(doc, "First", (0, 0, 0))
    first.add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0)])
    first.add_blockref("Second", (0, 0, 2), dxfattribs={"rotation": 45})
    second = new_block(doc, "Second", (1, 1, 0))
    second.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 1)])
    msp = doc.modelspace()
    msp.add_blockref("First", (10, 0, 0))
    msp.add_blockref("Ghost", (0, 0, 0))


def build_paperspace(doc):
    """Faces of every kind in paper space, which gives none."""
    msp = doc.modelspace()
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    blk = new_block(doc, "PaperBlock")
    blk.add_3dface([(0, 0, 0), (2, 0, 0), (2, 2, 0)])
    msp.add_blockref("PaperBlock", (5, 0, 0))
    psp = doc.layout()
    psp.add_3dface([(0, 0, 0), (3, 0, 0), (3, 3, 0), (0, 3, 0)])
    psp.add_blockref("PaperBlock", (0, 0, 0))
    polyline(psp, 64, [mesh_vertex((0, 0, 0)), mesh_vertex((1, 0, 0)), mesh_vertex((1, 1, 0)), face_record(1, 2, 3)], 3, 1)
    polymesh(psp, 2, 2, 0)
    if has_mesh(doc):
        add_mesh(psp, MESH_VERTICES, MESH_FACES)


def build_recursion(doc):
    """Blocks that place themselves, directly or through another block."""
    loop = new_block(doc, "Loop")
    loop.add_3dface([(0, 0, 7), (1, 0, 7), (1, 1, 7)])
    loop.add_blockref("LOOP", (0, 0, 1))
    a = new_block(doc, "PingA")
    a.add_3dface([(0, 0, 9), (1, 0, 9), (0, 1, 9)])
    a.add_blockref("PingB", (10, 0, 0))
    b = new_block(doc, "PingB")
    b.add_3dface([(0, 0, 9), (0, 1, 9), (1, 0, 9)])
    b.add_blockref("pinga", (10, 0, 0))
    msp = doc.modelspace()
    msp.add_blockref("Loop", (0, 0, 0))
    msp.add_blockref("PingA", (0, 5, 0))
    msp.add_blockref("PingB", (0, 10, 0))


def build_depth(doc):
    """A chain of 70 blocks each placing the next: the 65th level and below give nothing."""
    for i in range(70):
        blk = new_block(doc, "Deep%02d" % i)
        blk.add_3dface([(0, 0, i), (1, 0, i), (0, 1, i)])
        blk.add_blockref("Deep%02d" % (i + 1), (1, 0, 0))
    doc.modelspace().add_blockref("Deep00", (0, 0, 0))


def build_mixture(doc):
    for build in (build_faces, build_polyface, build_polymesh, build_mesh, build_insert, build_nested,
                  build_minsert, build_paperspace):
        build(doc)


# name, builder, versions, versions also copied with CR LF line ends
CASES = [
    ("faces", build_faces, ("R12", "R2000", "R2007"), ("R2007",)),
    ("polyface", build_polyface, ("R12", "R2004", "R2018"), ("R2004",)),
    ("polymesh", build_polymesh, ("R12", "R2010"), ()),
    ("mesh", build_mesh, ("R2000", "R2013", "R2018"), ()),
    ("insert", build_insert, ("R12", "R2007", "R2018"), ()),
    ("nested", build_nested, ("R12", "R2013"), ()),
    ("minsert", build_minsert, ("R12", "R2010"), ()),
    ("forward", build_forward, ("R12", "R2004"), ()),
    ("paperspace", build_paperspace, ("R12", "R2018"), ()),
    ("recursion", build_recursion, ("R2000",), ()),
    ("depth", build_depth, ("R2018",), ()),
    ("mixture", build_mixture, VERSIONS, ("R12", "R2018")),
]


# --- files of our own making ------------------------------------------------


def dxf_text(*sections, header=True):
    """Group code / value pairs as DXF text; each section is (name, [(code, value), ...])."""
    pairs = []
    if header:
        pairs += [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"), (0, "ENDSEC")]
    for name, body in sections:
        pairs += [(0, "SECTION"), (2, name)] + body + [(0, "ENDSEC")]
    pairs.append((0, "EOF"))
    return "".join("%d\n%s\n" % p for p in pairs)


def face(*corners, extra=()):
    """A 3DFACE from corners given as {code: text} pieces, written as they stand."""
    tags = [(0, "3DFACE"), (8, "0")] + list(extra)
    for k, c in enumerate(corners):
        for axis, value in zip((10, 20, 30), c):
            if value is not None:
                tags.append((axis + k, value))
    return tags


def block(name, base, body):
    bx, by, bz = base
    return ([(0, "BLOCK"), (8, "0"), (2, name), (70, "0"), (10, bx), (20, by), (30, bz), (3, name)] + body
            + [(0, "ENDBLK"), (8, "0")])


def insert(name, point, extra=()):
    x, y, z = point
    return [(0, "INSERT"), (8, "0"), (2, name), (10, x), (20, y), (30, z)] + list(extra)


def tri(*pts):
    return " ".join(repr(float(v)) for p in pts for v in p)


def own_3dface():
    """Corners ezdxf would always write out in full."""
    body = (
        face(("1", "2", "3"), ("4", "5", "6"), ("7", "8", "9"))  # no 13/23/33
        + face(("0", "0", None), ("10", "0", None), ("10", "10", None), ("0", "10", None))  # no z
        + face((None, None, None), ("5", "0", "1"), ("5", "5", "1"))  # no corner 0
        + face(("20", "0", "0"), ("21", "0", "0"), ("21", "1", "0"), ("21.00000001", "1", "0"))  # 4th = 3rd in float
        + face(("0", "0", "0"), ("9", "0", "0"), ("9", "9", "0"), extra=[(67, "1")])  # paper space
        + [(0, "LINE"), (8, "0"), (10, "0"), (20, "0"), (30, "0"), (11, "1"), (21, "1"), (31, "1")]
        + face(("30", "0", "0"), ("31", "0", "0"), ("31", "1", "0"), ("30", "1", "0.001"))
        + face(("40", "0", "5"), ("41", "0", "5"), ("40", "1", "5"), ("40", "1", None))  # 4th without 33
        + face(("50", "0", "0"), ("51", "0", "0"), ("51", "1", "0"), extra=[(67, "0")])
    )
    expect = [
        tri((7, 8, 9), (4, 5, 6), (1, 2, 3)),
        tri((0, 10, 0), (10, 10, 0), (10, 0, 0)),
        tri((0, 10, 0), (10, 0, 0), (0, 0, 0)),
        tri((5, 5, 1), (5, 0, 1), (0, 0, 0)),
        tri((21, 1, 0), (21, 0, 0), (20, 0, 0)),
        tri((30, 1, 0.0010000000474974513), (31, 1, 0), (31, 0, 0)),
        tri((30, 1, 0.0010000000474974513), (31, 0, 0), (30, 0, 0)),
        tri((40, 1, 0), (40, 1, 5), (41, 0, 5)),
        tri((40, 1, 0), (41, 0, 5), (40, 0, 5)),
        tri((51, 1, 0), (51, 0, 0), (50, 0, 0)),
    ]
    return dxf_text(("ENTITIES", body), header=False), expect


def own_blocks():
    """Block names in other cases, a second definition of a name, a block placed before it
    is defined, missing blocks, recursion, attributes, MINSERT counts below 1."""
    t = [("0", "0", "0"), ("1", "0", "0"), ("1", "1", "0"), ("1", "1", "0")]
    blocks = (
        block("Box", ("1", "0", "0"), face(("1", "0", "0"), ("2", "0", "0"), ("2", "1", "0"), ("2", "1", "0")))
        + block("BOX", ("0", "0", "0"), face(("100", "0", "0"), ("101", "0", "0"), ("101", "1", "0")))
        + block("Outer", ("0", "0", "0"), insert("LATER", ("0", "5", "0")) + insert("Nowhere", ("0", "0", "0")))
        + block("Later", ("0", "0", "0"), face(("0", "0", "0"), ("1", "0", "0"), ("1", "1", "0"), ("0", "1", "0")))
        + block("Self", ("0", "0", "0"), face(*[(x, y, "7") for x, y, _ in t]) + insert("SELF", ("0", "0", "1")))
        + block("PingA", ("0", "0", "0"),
                face(("0", "0", "9"), ("1", "0", "9"), ("0", "1", "9")) + insert("PingB", ("10", "0", "0")))
        + block("PingB", ("0", "0", "0"),
                face(("0", "0", "9"), ("0", "1", "9"), ("1", "0", "9")) + insert("pinga", ("10", "0", "0")))
        + block("\u00dc1", ("0", "0", "0"), face(("0", "0", "3"), ("1", "0", "3"), ("0", "1", "3")))
    )
    attrib = [(0, "ATTRIB"), (8, "0"), (10, "20"), (20, "0"), (30, "0"), (40, "1"), (1, "v"), (2, "TAG"), (70, "0"),
              (0, "SEQEND"), (8, "0")]
    entities = (
        insert("box", ("10", "0", "0"))
        + insert("bOX", ("20", "0", "0"), [(66, "1")]) + attrib
        + insert("OUTER", ("0", "0", "0"))
        + insert("Self", ("0", "0", "0"))
        + insert("PINGA", ("0", "0", "0"))
        + insert("\u00fc1", ("0", "0", "0"))  # not the same name: case is folded in ASCII only
        + insert("Box", ("0", "-10", "0"), [(70, "0"), (71, "-1"), (44, "3"), (45, "3")])
        + insert("Box", ("0", "-20", "0"), [(70, "2"), (71, "2"), (44, "0"), (45, "4")])
    )
    expect = [
        tri((11, 1, 0), (11, 0, 0), (10, 0, 0)),
        tri((21, 1, 0), (21, 0, 0), (20, 0, 0)),
        tri((0, 6, 0), (1, 6, 0), (1, 5, 0)),
        tri((0, 6, 0), (1, 5, 0), (0, 5, 0)),
        tri((1, 1, 7), (1, 0, 7), (0, 0, 7)),
        tri((0, 1, 9), (1, 0, 9), (0, 0, 9)),
        tri((11, 0, 9), (10, 1, 9), (10, 0, 9)),
        tri((1, -9, 0), (1, -10, 0), (0, -10, 0)),
        tri((1, -19, 0), (1, -20, 0), (0, -20, 0)),
        tri((1, -15, 0), (1, -16, 0), (0, -16, 0)),
    ]
    return dxf_text(("BLOCKS", blocks), ("ENTITIES", entities)), expect


def own_sections():
    """Faces outside ENTITIES, blocks defined after it and a second ENTITIES section."""
    late = block("Late", ("0", "0", "0"), face(("0", "0", "0"), ("1", "0", "0"), ("1", "1", "0")))
    text = dxf_text(
        ("EXTRA", face(("60", "0", "0"), ("61", "0", "0"), ("61", "1", "0"))),
        ("ENTITIES", face(("50", "0", "0"), ("51", "0", "0"), ("51", "1", "0")) + insert("Late", ("0", "0", "0"))),
        ("BLOCKS", late),
        ("ENTITIES", face(("70", "0", "0"), ("71", "0", "0"), ("71", "1", "0"))),
    )
    return text, [tri((51, 1, 0), (51, 0, 0), (50, 0, 0))]


# name, writer, line ends of the copies written
OWN_CASES = [
    ("own_3dface", own_3dface, ("lf", "cr")),
    ("own_blocks", own_blocks, ("lf", "crlf")),
    ("own_sections", own_sections, ("lf",)),
]

EOLS = {"lf": b"\n", "crlf": b"\r\n", "cr": b"\r"}


# --- writing ----------------------------------------------------------------


def crlf_copy(path):
    with open(path, "rb") as f:
        data = f.read()
    out = path[: -len(".dxf")] + "_crlf.dxf"
    with open(out, "wb") as f:
        f.write(data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
    return out


def make(outdir):
    """Writes every case into `outdir`; returns the paths of the DXF files."""
    os.makedirs(outdir, exist_ok=True)
    paths = []
    for name, build, versions, crlf in CASES:
        for version in versions:
            doc = ezdxf.new(version)
            build(doc)
            path = os.path.join(outdir, "%s_%s.dxf" % (name, version))
            doc.saveas(path)
            paths.append(path)
            if version in crlf:
                paths.append(crlf_copy(path))
            binary = os.path.join(outdir, "%s_%s_bin.dxf" % (name, version))
            doc.saveas(binary, fmt="bin")
            paths.append(binary)
    for name, write, eols in OWN_CASES:
        text, expect = write()
        for eol in eols:
            stem = name if eol == "lf" else "%s_%s" % (name, eol)
            path = os.path.join(outdir, stem + ".dxf")
            with open(path, "wb") as f:
                f.write(text.encode("latin-1").replace(b"\n", EOLS[eol]))
            with open(os.path.join(outdir, stem + ".expect"), "w") as f:
                f.write("".join(line + "\n" for line in expect))
            paths.append(path)
    return paths


def main(argv):
    if len(argv) != 2:
        print("usage: make_cases.py OUTDIR", file=sys.stderr)
        return 2
    paths = make(argv[1])
    print("%d files in %s" % (len(paths), argv[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
