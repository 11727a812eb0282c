// Prints the triangles a reading of a DXF file hands on, one per line: nine numbers, the
// corners in the order the model is built from them.
//
//     dxf_triangles [--all-meshes] [--threads one|two] [--stats] FILE
//
// With --all-meshes the file is read for all mesh entities, else for its 3DFACEs; with
// --threads two it is scanned on a thread of its own, as the viewer reads large files; with
// --stats the counts of the all-mesh reading follow on standard error. A reading that fails
// prints what came before the error, then the message on standard error, and exits 1.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/face_reader.h"
#include "dxf/mesh_reader.h"
#include "dxf/read_ahead.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

class TPrinter : public pv::TLookaheadSink {
public:
    void Triangle(const pv::TCorner& a, const pv::TCorner& b, const pv::TCorner& c,
                  pv::TEdgeBits) override {
        std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", a.x, a.y, a.z, b.x, b.y, b.z,
                    c.x, c.y, c.z);
    }
    void Upcoming(const pv::TCorner&) override {}
};

void PrintStats(const pv::TMeshStats& stats) {
    for (int s = 0; s < pv::kFaceSources; ++s)
        std::fprintf(stderr, "faces from %s: %llu\n",
                     pv::SourceName(static_cast<pv::TFaceSource>(s)),
                     static_cast<unsigned long long>(stats.Faces[s]));
    std::fprintf(stderr, "through INSERT: %llu\n",
                 static_cast<unsigned long long>(stats.ThroughInsert));
    for (const auto& [what, n] : stats.Skipped)
        std::fprintf(stderr, "skipped %s: %llu\n", what.c_str(),
                     static_cast<unsigned long long>(n));
}

int Usage() {
    std::fprintf(stderr,
                 "usage: dxf_triangles [--all-meshes] [--threads one|two] [--stats] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool all = false, two = false, stats = false;
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string option = argv[i];
        if (option == "--all-meshes") {
            all = true;
        } else if (option == "--stats") {
            stats = true;
        } else if (option == "--threads" && i + 2 < argc) {
            const std::string threads = argv[++i];
            if (threads != "one" && threads != "two") return Usage();
            two = threads == "two";
        } else {
            return Usage();
        }
    }
    if (i != argc - 1) return Usage();
    TPrinter printer;
    pv::TMeshStats counts;
    int status = 0;
    try {
        pv::FileSource source(argv[i]);
        const std::function<void(pv::TFaceSink&)> read = [&](pv::TFaceSink& sink) {
            if (all)
                pv::ReadAllMeshes(source, sink, counts);
            else
                pv::Read3dFaces(source, sink);
        };
        if (two)
            pv::ReadAhead(read, printer, nullptr);
        else
            read(printer);
    } catch (const pv::PvError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        status = 1;
    }
    std::fflush(stdout);
    if (stats && all) PrintStats(counts);
    return status;
}
