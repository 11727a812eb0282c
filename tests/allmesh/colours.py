#!/usr/bin/python3
"""Checks the drawing's colours and layers of dxf_triangles against ezdxf.

    /usr/bin/python3 colours.py --tool PATH/dxf_triangles --cases DIR

1. The palette: `TOOL --palette` must give ezdxf's `aci2rgb` for every index 1..255.
2. Files that ezdxf writes here (layers with index and true colours, off and frozen layers,
   entities with index, true, BYLAYER and BYBLOCK colours, blocks nested three deep placed by
   INSERTs on several layers, polyface meshes whose face records have colours of their own,
   polygon meshes, MESH, and a seeded random mixture), in DXF R12 and R2018 and as binary
   copies: `TOOL --all-meshes --styles FILE` must give each triangle, in order, the layer
   and colour that the rules below give, worked out here on the entities and LAYER table
   entries that ezdxf parses (reference.py's reading gives the triangles and their order).

The rules, applied here to ezdxf's attributes (`layer`, `color`, `true_color`):
- colour: true_color when present, else color 1..255 an index, 0 BYBLOCK, anything else
  (256, absent) BYLAYER; BYLAYER is the layer's true_color, else the index |color| (index 7
  when it is not 1..255), index 7 for a layer missing from the table; names match without
  case.
- in a block: layer "0" takes the placing INSERT's layer (as resolved), BYBLOCK the placing
  INSERT's resolved colour; at the top, BYBLOCK is index 7.
- a polyface face record's own true_color, or color 1..255, colours its triangles; else
  the mesh's colour.
Index 7 is printed as "fg" by the tool, which leaves black or white to whoever draws.

Where ezdxf's own resolution (ezdxf.addons.drawing.properties.RenderContext) differs it is
not used: it gives BYBLOCK at the top and a layer missing from the table its own defaults,
and makes index 7 black or white by its own background setting; see the report in DESIGN.md.

Exits 0 when everything agrees, 1 on a mismatch (printed), 77 without ezdxf, 2 on bad
arguments.
"""

import argparse
import os
import random
import subprocess
import sys

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))

try:
    import ezdxf
    from ezdxf.colors import aci2rgb
except ImportError:
    print("colours.py: ezdxf is not installed; skipped", file=sys.stderr)
    sys.exit(SKIP)

sys.path.insert(0, HERE)
import reference  # noqa: E402

FG = "fg"


def index_colour(index):
    if index == 7:
        return FG
    r, g, b = aci2rgb(index)
    return "%02x%02x%02x" % (r, g, b)


def true_colour(value):
    return "%06x" % (value & 0xFFFFFF)


class Layers:
    """The LAYER table as ezdxf parses it, and the layers met without an entry."""

    def __init__(self, path):
        self.colour = {}
        for name, groups in reference.split_sections(reference.read_tags(path)):
            if name != "TABLES":
                continue
            for group in groups:
                if group[0].value != "LAYER":
                    continue
                layer = reference.load(group)
                key = reference.fold(layer.dxf.get("name", ""))
                if key in self.colour:
                    continue
                if layer.dxf.hasattr("true_color"):
                    self.colour[key] = true_colour(layer.dxf.true_color)
                else:
                    index = abs(layer.dxf.get("color", 7))
                    self.colour[key] = index_colour(index) if 1 <= index <= 255 else FG

    def of(self, name):
        return self.colour.get(reference.fold(name), FG)


class StyledCollector(reference.Collector):
    """reference.Collector that also gives each triangle a (layer, colour)."""

    def __init__(self, model, layers):
        super().__init__(model)
        self.layers = layers
        self.styles = []
        self.around = ("0", FG)  # the layer standing for "0", the colour for BYBLOCK
        self.style = ("0", FG)

    def resolve(self, e, spec=None):
        layer = e.dxf.get("layer", "0")
        if layer == "0":
            layer = self.around[0]
        if spec is None:
            if e.dxf.hasattr("true_color"):
                spec = true_colour(e.dxf.true_color)
            else:
                index = e.dxf.get("color", 256)
                spec = index_colour(index) if 1 <= index <= 255 else "byblock" if index == 0 else "bylayer"
        if spec == "byblock":
            return layer, self.around[1]
        if spec == "bylayer":
            return layer, self.layers.of(layer)
        return layer, spec

    def _add(self, tris, mirrored):
        super()._add(tris, mirrored)
        self.styles.extend([self.style] * len(tris))

    def items(self, items, xf, mirrored, open_blocks):
        for item in items:
            if item[0] != "INSERT":
                self.style = self.resolve(item[1])
            if item[0] == "POLYLINE" and item[1].dxf.get("flags", 0) & 64:
                self.styled_polyface(item[1], item[2], xf, mirrored)
            else:
                super().items([item], xf, mirrored, open_blocks)

    def styled_polyface(self, mesh, vertices, xf, mirrored):
        # reference.Collector.polyface, a face record at a time, each with its own colour.
        points = []
        for v in vertices:
            flags = v.dxf.get("flags", 0)
            if flags & 128 and flags & 64:
                points.append(v)
            elif flags & 128:
                if v.dxf.hasattr("true_color"):
                    self.style = self.resolve(mesh, true_colour(v.dxf.true_color))
                elif 1 <= v.dxf.get("color", 256) <= 255:
                    self.style = self.resolve(mesh, index_colour(v.dxf.color))
                else:
                    self.style = self.resolve(mesh)
                self.polyface(points + [v], xf, mirrored)

    def insert(self, e, xf, open_blocks):
        before = self.around
        self.around = self.resolve(e)
        try:
            super().insert(e, xf, open_blocks)
        finally:
            self.around = before


def expected_styles(path):
    model = reference.Model(path)
    c = StyledCollector(model, Layers(path))
    c.items(model.items, reference.IDENTITY, False, ())
    assert len(c.styles) == len(c.triangles)
    # Layer names compared without case: which spelling is shown is tested on its own.
    return [(reference.fold(layer), colour) for layer, colour in c.styles]


def tool_styles(tool, path):
    out = subprocess.run([tool, "--all-meshes", "--styles", path], capture_output=True, text=True, check=False)
    if out.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (path, out.returncode, out.stderr.strip()))
    names, styles = {}, []
    for line in out.stdout.splitlines():
        if line.startswith("layer "):
            _, number, name = line.split(" ", 2)
            names[int(number)] = name
        elif line:
            fields = line.split()
            styles.append((int(fields[9]), fields[10]))
    return [(reference.fold(names[n]), colour) for n, colour in styles]


# --- files ------------------------------------------------------------------


def tables(doc):
    doc.layers.add("Wall", color=3)
    glass = doc.layers.add("Glass", color=1)
    glass.rgb = (10, 20, 250)
    doc.layers.add("Hidden", color=5).off()
    doc.layers.add("Cold", color=4).freeze()


def face(msp, x, **attribs):
    msp.add_3dface([(x, 0, 0), (x + 0.5, 0, 0), (x, 1, 0)], dxfattribs=attribs)


def build_rules(doc):
    tables(doc)
    msp = doc.modelspace()
    face(msp, 0)
    face(msp, 1, color=1)
    face(msp, 2, layer="WALL")
    face(msp, 3, layer="Glass", color=256)
    face(msp, 4, layer="Hidden")
    face(msp, 5, layer="Cold", color=0)
    face(msp, 6, layer="Nowhere")
    face(msp, 7, layer="Wall", color=7)
    if doc.dxfversion > "AC1009":
        face(msp, 8, layer="Wall", true_color=0x123456)
        face(msp, 9, color=2, true_color=0xFFFFFF)


def build_blocks(doc):
    tables(doc)
    inner = doc.blocks.new("Inner")
    face(inner, 0)
    face(inner, 1, color=0)
    face(inner, 2, layer="Glass")
    face(inner, 3, layer="Glass", color=0)
    middle = doc.blocks.new("Middle")
    middle.add_blockref("Inner", (0, 2, 0))
    middle.add_blockref("Inner", (0, 4, 0), dxfattribs={"layer": "Wall", "color": 0})
    middle.add_blockref("Inner", (0, 6, 0), dxfattribs={"color": 6})
    face(middle, 5, color=0)
    outer = doc.blocks.new("Outer")
    outer.add_blockref("Middle", (0, 0, 0), dxfattribs={"color": 0})
    outer.add_blockref("Middle", (10, 0, 0), dxfattribs={"layer": "Cold"})
    msp = doc.modelspace()
    msp.add_blockref("Outer", (0, 0, 0))
    msp.add_blockref("Outer", (0, 20, 0), dxfattribs={"layer": "Wall", "color": 1})
    msp.add_blockref("Inner", (0, 40, 0), dxfattribs={"layer": "nowhere", "color": 0})
    msp.add_blockref("Middle", (0, 60, 0), dxfattribs={"color": 256})


def build_meshes(doc):
    tables(doc)
    msp = doc.modelspace()
    poly = msp.add_polyface(dxfattribs={"layer": "Wall", "color": 1})
    poly.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)], dxfattribs={"color": 3})
    poly.append_face([(2, 0, 0), (3, 0, 0), (3, 1, 0), (2, 1, 0)], dxfattribs={"color": 0})
    poly.append_face([(4, 0, 0), (5, 0, 0), (5, 1, 0)], dxfattribs={"color": 256})
    poly.append_face([(6, 0, 0), (7, 0, 0), (7, 1, 0)])
    poly.append_face([(8, 0, 0), (9, 0, 0), (9, 1, 0)], dxfattribs={"color": 200})
    grid = msp.add_polymesh((3, 3), dxfattribs={"layer": "Glass"})
    for m in range(3):
        for n in range(3):
            grid.set_mesh_vertex((m, n), (m, n + 10, m * n))
    if doc.dxfversion > "AC1009":
        mesh = msp.add_mesh(dxfattribs={"color": 4, "layer": "Hidden"})
        with mesh.edit_data() as data:
            data.vertices = [(0, 20, 0), (1, 20, 0), (1, 21, 0), (0, 21, 0)]
            data.faces = [(0, 1, 2, 3)]
        poly2 = msp.add_polyface(dxfattribs={"true_color": 0xABCDEF})
        poly2.append_face([(0, 30, 0), (1, 30, 0), (1, 31, 0)], dxfattribs={"true_color": 0x010203})
        poly2.append_face([(2, 30, 0), (3, 30, 0), (3, 31, 0)])


def build_random(doc):
    rng = random.Random(16)
    names = ["0", "Wall", "wall", "Glass", "Hidden", "Cold", "Loose", "loose"]
    tables(doc)
    true = doc.dxfversion > "AC1009"

    def attribs():
        a = {"layer": rng.choice(names)}
        r = rng.random()
        if r < 0.3:
            a["color"] = rng.randint(0, 256)
        if true and rng.random() < 0.2:
            a["true_color"] = rng.randint(0, 0xFFFFFF)
        return a

    blocks = []
    for b in range(4):
        block = doc.blocks.new("B%d" % b)
        for k in range(rng.randint(1, 4)):
            face(block, k, **attribs())
        if blocks and rng.random() < 0.7:
            block.add_blockref(rng.choice(blocks), (0, 0, 1), dxfattribs=attribs())
        blocks.append("B%d" % b)
    msp = doc.modelspace()
    for k in range(60):
        if rng.random() < 0.3:
            msp.add_blockref(rng.choice(blocks), (0, k, 0), dxfattribs=attribs())
        else:
            face(msp, k, **attribs())


CASES = [("rules", build_rules), ("blocks", build_blocks), ("meshes", build_meshes), ("random", build_random)]


def make(directory):
    paths = []
    os.makedirs(directory, exist_ok=True)
    for name, build in CASES:
        for version in ("R12", "R2018"):
            doc = ezdxf.new(version)
            build(doc)
            path = os.path.join(directory, "colours_%s_%s.dxf" % (name, version))
            doc.saveas(path)
            binary = path[:-4] + "_bin.dxf"
            doc.saveas(binary, fmt="bin")
            paths += [path, binary]
    return paths


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tool", required=True)
    parser.add_argument("--cases", required=True)
    args = parser.parse_args(argv[1:])
    failed = 0

    out = subprocess.run([args.tool, "--palette"], capture_output=True, text=True, check=True)
    palette = out.stdout.split()
    for index in range(1, 256):
        expected = "%02x%02x%02x" % aci2rgb(index)
        if palette[index] != expected:
            print("palette %d: %s, ezdxf %s" % (index, palette[index], expected))
            failed += 1

    for path in make(args.cases):
        expected = expected_styles(path)
        got = tool_styles(args.tool, path)
        if got != expected:
            failed += 1
            print("%s: %d triangles, expected %d" % (os.path.basename(path), len(got), len(expected)))
            for k, (g, e) in enumerate(zip(got, expected)):
                if g != e:
                    print("  triangle %d: %s, expected %s" % (k, g, e))
        else:
            print("%s: %d triangles agree" % (os.path.basename(path), len(got)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
