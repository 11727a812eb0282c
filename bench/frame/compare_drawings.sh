#!/bin/sh
# Frame times of the current entity drawing against the one of an earlier commit, in one
# process (compare_drawings.cpp). Needs a Release build of the benchmarks in BUILD (its static
# libraries), and an earlier entity_draw.cpp that builds against the current mesh.h.
#
#   bench/frame/compare_drawings.sh BUILD COMMIT [SECONDS [TRIANGLES...]]
#
# e.g. bench/frame/compare_drawings.sh build-bench 44d4d05 15
set -eu
[ $# -ge 2 ] || { echo "usage: $0 BUILD COMMIT [SECONDS [TRIANGLES...]]" >&2; exit 2; }
build=$(cd "$1" && pwd)
commit=$2
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target polyvane_headless polyvane_mesh_gl >/dev/null
# The earlier drawing, its Draw members renamed, beside the mesh headers of today.
git -C "$root" show "$commit:src/mesh/entity_draw.cpp" >"$work/entity_draw.cpp"
git -C "$root" show "$commit:src/mesh/entity_draw.h" >"$work/entity_draw.h" 2>/dev/null ||
    rm -f "$work/entity_draw.h"
printf '%s\n' 'namespace pv::bench {' \
    'void DrawPrevious(const Tentity& entity) { entity.DrawPrevious(); }' \
    '} // namespace pv::bench' >>"$work/entity_draw.cpp"
flags="-O3 -DNDEBUG -ffp-contract=off -std=c++20"
c++ $flags -DDraw=DrawPrevious -I"$work" -I"$root/src/mesh" -I"$root/src" \
    -c "$work/entity_draw.cpp" -o "$work/previous.o"
c++ $flags -I"$root/src" -I"$root/tests/scene" "$root/bench/frame/compare_drawings.cpp" \
    "$root/tests/scene/reference_draw.cpp" "$root/tests/scene/test_models.cpp" \
    "$work/previous.o" "$build/src/scene/libpolyvane_headless.a" \
    "$build/src/scene/libpolyvane_scene.a" "$build/src/mesh/libpolyvane_mesh_gl.a" \
    "$build/src/mesh/libpolyvane_mesh.a" "$build/src/dxf/libpolyvane_dxf.a" \
    "$build/src/base/libpolyvane_base.a" -lGLU -lGLX -lEGL -lOpenGL -lpthread \
    -o "$work/compare_drawings"
LIBGL_ALWAYS_SOFTWARE=1 "$work/compare_drawings" "$@"
