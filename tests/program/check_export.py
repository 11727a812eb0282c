#!/usr/bin/env python3
"""polyvane --export checked by readers that are not ours: meshio (STL, OBJ, PLY), admesh (STL)
and ezdxf (the DXF the export was made from).

    check_export.py --polyvane BUILD/src/app/polyvane --samples samples --work DIR

For each model (the samples, a closed box far from the origin, a polyface mesh read with
--all-meshes) and each format, the file must read back with the faces and points that
`polyvane --info` counts, its points must be the drawing's (within one unit in the last place
of the DXF's values as floats), the STL's facets must be as many as the faces, and for a
closed model admesh must find no open edge, no facet turned the wrong way and no normal to
mend. Exits 77 (skipped) when meshio, ezdxf or admesh is missing.
"""

import argparse
import json
import math
import os
import re
import struct
import subprocess
import sys

try:
    import meshio
    import ezdxf
except ImportError as missing:
    print("skipped: %s (python3-meshio and python3-ezdxf are needed)" % missing)
    sys.exit(77)


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def ulps_apart(a, b):
    """How many floats lie between a and b (0 when equal)."""
    def ordered(x):
        i = struct.unpack("<i", struct.pack("<f", x))[0]
        return i if i >= 0 else -(i & 0x7FFFFFFF)
    return abs(ordered(f32(a)) - ordered(f32(b)))


def dxf_corners(path, all_meshes):
    """The corners of the model's faces as floats, read by ezdxf."""
    doc = ezdxf.readfile(path)
    corners = set()
    for e in doc.modelspace():
        if e.dxftype() == "3DFACE":
            for i in range(4):
                p = e.dxf.get("vtx%d" % i)
                corners.add(tuple(f32(c) for c in p))
        elif all_meshes and e.dxftype() == "POLYLINE" and e.is_poly_face_mesh:
            for v in e.vertices:
                if v.is_poly_face_mesh_vertex:
                    corners.add(tuple(f32(c) for c in v.dxf.location))
    return corners


def admesh(stl):
    """The 'Original' figures of admesh's report, by name."""
    out = subprocess.run(["admesh", stl], capture_output=True, text=True, check=True).stdout
    figures = {}
    for line in out.splitlines():
        m = re.match(r"\s*([A-Za-z][A-Za-z0-9 ]*?)\s*:\s*(-?\d+)", line)
        if m:
            figures[m.group(1)] = int(m.group(2))
    return figures


def without_normals(obj, copy):
    """meshio takes `vn` lines for one normal per point; the export writes one per face (the
    faces' own flat normals, which a point shared by faces of other directions cannot hold).
    The copy leaves them out for meshio; check_obj_normals looks at them itself."""
    with open(obj) as src, open(copy, "w") as dst:
        for line in src:
            if not line.startswith("vn "):
                dst.write(line)


def check_obj_normals(obj, faces):
    normals, refs = [], []
    points = []
    with open(obj) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "v":
                points.append([float(c) for c in w[1:]])
            elif w[0] == "vn":
                normals.append([float(c) for c in w[1:]])
            elif w[0] == "f":
                refs.append([tuple(int(x) if x else None for x in c.split("/")) for c in w[1:]])
    problems = []
    if len(normals) != faces:
        problems.append("%d vn lines for %d faces" % (len(normals), faces))
    for k, face in enumerate(refs[:2000]):
        ns = {c[2] for c in face}
        if len(ns) != 1:
            problems.append("face %d has corners with several normals" % (k + 1))
            continue
        n = normals[ns.pop() - 1]
        a, b, c = (points[face[i][0] - 1] for i in range(3))
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in cross))
        if length > 0 and sum(cross[i] * n[i] for i in range(3)) / length < 0.999:
            problems.append("face %d: normal %s is not that of its corners" % (k + 1, n))
    return problems


def box_model(path):
    """A closed box away from the origin, corners of awkward decimals, as 3DFACEs. (Away from
    the origin, every coordinate comes back within one unit in the last place: see
    docs/DESIGN.md, Export formats.)"""
    lo = (1234.5677, -98765.43, 100.1)
    hi = (1236.1, -98760.07, 107.3)
    corner = lambda i, j, k: (lo[0] if i == 0 else hi[0], lo[1] if j == 0 else hi[1],
                              lo[2] if k == 0 else hi[2])
    # Each side's corners counter-clockwise seen from outside.
    sides = [
        [corner(0, 0, 0), corner(0, 1, 0), corner(1, 1, 0), corner(1, 0, 0)],
        [corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)],
        [corner(0, 0, 0), corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1)],
        [corner(0, 1, 0), corner(0, 1, 1), corner(1, 1, 1), corner(1, 1, 0)],
        [corner(0, 0, 0), corner(0, 0, 1), corner(0, 1, 1), corner(0, 1, 0)],
        [corner(1, 0, 0), corner(1, 1, 0), corner(1, 1, 1), corner(1, 0, 1)],
    ]
    doc = ezdxf.new()
    msp = doc.modelspace()
    for s in sides:
        # The reader builds corners 3, 2, 1 and 3, 1, 0: listed clockwise seen from outside,
        # those triangles run counter-clockwise.
        msp.add_3dface([s[0], s[3], s[2], s[1]])
    doc.saveas(path)


def polyface_model(path):
    """A closed tetrahedron as one polyface mesh: only --all-meshes reads it. As with 3DFACEs,
    the reader turns a face's corners round: listed clockwise seen from outside, its triangle
    faces out."""
    doc = ezdxf.new()
    mesh = doc.modelspace().add_polyface()
    p = [(10, 20, 30), (11, 20, 30), (10, 21, 30), (10, 20, 31)]
    for face in ([p[0], p[1], p[2]], [p[0], p[3], p[1]], [p[1], p[3], p[2]], [p[0], p[2], p[3]]):
        mesh.append_face(face)
    doc.saveas(path)


def run(args):
    return subprocess.run(args, capture_output=True, text=True)


def check_model(polyvane, model, all_meshes, closed, work):
    problems = []
    options = ["--all-meshes"] if all_meshes else []
    info_run = run([polyvane, "--info"] + options + [model])
    info = json.loads(info_run.stdout)
    if info["error"] is not None or info["faces"] == 0:
        return ["--info: %s" % info_run.stdout]
    corners = dxf_corners(model, all_meshes)
    name = os.path.splitext(os.path.basename(model))[0]
    for suffix in ("stl", "obj", "ply"):
        out = os.path.join(work, name + "." + suffix)
        done = run([polyvane, "--export", out] + options + [model])
        if done.returncode != 0 or done.stdout or done.stderr:
            problems.append("%s: exit %d, %s%s" % (out, done.returncode, done.stdout, done.stderr))
            continue
        read = out
        if suffix == "obj":
            problems += ["%s: %s" % (out, p) for p in check_obj_normals(out, info["faces"])]
            read = os.path.join(work, name + ".plain.obj")
            without_normals(out, read)
        mesh = meshio.read(read)
        triangles = sum(len(c.data) for c in mesh.cells if c.type == "triangle")
        others = [c.type for c in mesh.cells if c.type != "triangle"]
        if triangles != info["faces"] or others:
            problems.append("%s: %d triangles and %s for %d faces"
                            % (out, triangles, others, info["faces"]))
        if len(mesh.points) != info["points"]:
            problems.append("%s: %d points for %d" % (out, len(mesh.points), info["points"]))
        # Every point is a corner of the drawing, within one unit in the last place.
        for p in mesh.points:
            p = tuple(f32(c) for c in p)
            if p in corners:
                continue
            if not any(all(ulps_apart(p[i], c[i]) <= 1 for i in range(3)) for c in corners):
                problems.append("%s: point %s is no corner of the drawing" % (out, p))
                break
        if suffix == "stl":
            a = admesh(out)
            wanted = {"Number of facets": info["faces"]}
            if closed:
                wanted.update({"Facets with 1 disconnected edge": 0,
                               "Facets with 2 disconnected edges": 0,
                               "Facets with 3 disconnected edges": 0,
                               "Facets reversed": 0, "Backwards edges": 0, "Normals fixed": 0,
                               "Degenerate facets": 0})
            for key, value in wanted.items():
                if a.get(key) != value:
                    problems.append("%s: admesh %s is %s, not %s" % (out, key, a.get(key), value))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--polyvane", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if subprocess.run(["sh", "-c", "command -v admesh"], capture_output=True).returncode != 0:
        print("skipped: admesh is needed")
        sys.exit(77)
    os.makedirs(args.work, exist_ok=True)
    box = os.path.join(args.work, "box.dxf")
    box_model(box)
    tetra = os.path.join(args.work, "tetra.dxf")
    polyface_model(tetra)
    models = [(os.path.join(args.samples, s), False, closed)
              for s, closed in (("cube.dxf", True), ("torus.dxf", True), ("house.dxf", True),
                                ("cylinder.dxf", True))]
    models += [(box, False, True), (tetra, True, True)]
    problems = []
    for model, all_meshes, closed in models:
        found = check_model(args.polyvane, model, all_meshes, closed, args.work)
        print("%s: %s" % (model, "ok" if not found else "%d problems" % len(found)))
        problems += found
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
