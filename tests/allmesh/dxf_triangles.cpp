// Prints the triangles a reading of a DXF file hands on, one per line: nine numbers, the
// corners in the order the model is built from them.
//
//     dxf_triangles [--all-meshes] [--threads one|two] [--stats] [--styles] FILE
//     dxf_triangles --palette
//
// With --all-meshes the file is read for all mesh entities, else for its 3DFACEs; with
// --threads two it is scanned on a thread of its own, as the viewer reads large files; with
// --stats the counts of the all-mesh reading follow on standard error. A reading that fails
// prints what came before the error, then the message on standard error, and exits 1. With
// --styles each triangle's line goes on with its layer's number and its colour (six hex
// digits, or "fg" for index 7), and the layers follow, one line each: "layer", the number,
// the name. --palette prints the 256 colours of the palette as six hex digits.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "dxf/colour_palette.h"
#include "dxf/face_reader.h"
#include "dxf/mesh_reader.h"
#include "dxf/read_ahead.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

class TPrinter : public pv::TLookaheadSink {
public:
    explicit TPrinter(bool styles) : styles_(styles) {}
    void Triangle(const pv::TCorner& a, const pv::TCorner& b, const pv::TCorner& c,
                  pv::TEdgeBits) override {
        std::printf("%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", a.x, a.y, a.z, b.x, b.y, b.z,
                    c.x, c.y, c.z);
        if (styles_ && style_.Colour == pv::kForeground)
            std::printf(" %u fg", static_cast<unsigned>(style_.Layer));
        else if (styles_)
            std::printf(" %u %06x", static_cast<unsigned>(style_.Layer),
                        static_cast<unsigned>(style_.Colour));
        std::printf("\n");
    }
    void Style(const pv::TFaceStyle& style) override { style_ = style; }
    void Upcoming(const pv::TCorner&) override {}

private:
    bool styles_;
    pv::TFaceStyle style_;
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
                 "usage: dxf_triangles [--all-meshes] [--threads one|two] [--stats] [--styles] "
                 "FILE\n       dxf_triangles --palette\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool all = false, two = false, stats = false, styles = false;
    if (argc == 2 && std::string(argv[1]) == "--palette") {
        for (int index = 0; index < 256; ++index)
            std::printf("%06x\n", static_cast<unsigned>(pv::PaletteColour(index)));
        return 0;
    }
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string option = argv[i];
        if (option == "--all-meshes") {
            all = true;
        } else if (option == "--styles") {
            styles = true;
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
    TPrinter printer(styles);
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
    if (styles)
        for (std::size_t n = 0; n < counts.Layers.size(); ++n)
            std::printf("layer %zu %s\n", n, counts.Layers[n].Name.c_str());
    std::fflush(stdout);
    if (stats && all) PrintStats(counts);
    return status;
}
