// Prints the triangles a reading of a DXF file hands on, one per line: nine numbers, the
// corners in the order the model is built from them. With --all-meshes the file is read for
// all mesh entities, else for its 3DFACEs. A reading that fails prints what came before the
// error, then the message on standard error, and exits 1.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/face_reader.h"
#include "dxf/mesh_reader.h"

#include <cstdio>
#include <string>

namespace {

class TPrinter : public pv::TFaceSink {
public:
    void Triangle(const pv::TCorner& a, const pv::TCorner& b, const pv::TCorner& c) override {
        std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", a.x, a.y, a.z, b.x, b.y, b.z,
                    c.x, c.y, c.z);
    }
};

} // namespace

int main(int argc, char** argv) {
    const bool all = argc == 3 && std::string(argv[1]) == "--all-meshes";
    if (argc != 2 && !all) {
        std::fprintf(stderr, "usage: dxf_triangles [--all-meshes] FILE\n");
        return 2;
    }
    TPrinter printer;
    try {
        pv::FileSource source(argv[argc - 1]);
        if (all) {
            pv::TMeshStats stats;
            pv::ReadAllMeshes(source, printer, stats);
        } else {
            pv::Read3dFaces(source, printer);
        }
    } catch (const pv::PvError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    return 0;
}
