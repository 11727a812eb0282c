// Models built in code for the scene tests and the frame benchmark.
#pragma once

#include "mesh/mesh.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace pv::test {

/// Appends one face with the given corners, every corner carrying `normal`.
tface& AddFace(Tentity& entity, std::initializer_list<TVec3> corners, TVec3 normal);

/// A closed torus around the z axis of rings x tubes quadrilateral cells, each split into two
/// counter-clockwise triangles seen from outside (2 * rings * tubes faces), with face normals.
/// Every corner lies farther than 0.01 from the others when the segments are no shorter.
void BuildTorus(Tentity& entity, int rings, int tubes, float ringRadius, float tubeRadius);

/// A closed cube of half-side `half` about the origin, each side two triangles running
/// counter-clockwise seen from outside (corners 0, 1, 2 and 0, 2, 3 of the side), with face
/// normals; the sides in the order +z, -z, +x, -x, +y, -y.
void BuildCube(Tentity& entity, float half);

/// A flat grid of cells x cells squares spanning (-3, -2) to (3, 2) at z = 0, facing +z, each
/// split into two triangles with normals of their own, so that every shared point is lit
/// differently by each of its faces.
void BuildGrid(Tentity& entity, int cells = 24);

/// The same grid with a normal of its own, drawn from `seed`, at every corner: each face's
/// corners are lit differently, so flat shading shows which corner leads.
void BuildPatchwork(Tentity& entity, int cells, unsigned seed);

/// `count` thin triangles, each of a colour of its own, within some 25 units of the model point
/// that turning about x by rotation.x and then about y by rotation.y brings to (0, 0, distance).
/// Placed with that rotation at (0, 0, -(distance + 40)), they lie about 40 units before the
/// eye while their coordinates are near `distance`.
void BuildFarPatch(Tentity& entity, double distance, TVec3 rotation, int count);

/// How BuildLayeredGrid lays out its faces.
struct TGridLayout {
    int Cells = 24; ///< cells per side of each layer, two triangles a cell
    int Layers = 1; ///< copies of the grid in one plane, each of a colour of its own
    /// Places in the face list (counted as the list grows) that get a quadrilateral over the
    /// whole grid, in the same plane, of a colour of its own.
    std::vector<std::size_t> QuadsAt;
    int SliverEvery = 0;      ///< a triangle of no area after every so many faces; 0: none
    unsigned ShuffleSeed = 0; ///< faces of each layer in an order drawn from it; 0: row by row
};

/// The grid of BuildGrid, spanning (-3, -2) to (3, 2) at z = 0 and facing +z, with a normal of
/// its own on every face, in the layers, quadrilaterals and slivers of `layout`. Every face lies
/// in one plane, so where faces overlap the one drawn first stays: a face drawn out of its
/// place in the list, or not at all, changes the picture.
void BuildLayeredGrid(Tentity& entity, const TGridLayout& layout);

} // namespace pv::test
