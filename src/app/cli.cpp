#include "cli.h"

#include "polyvane_version.h"
#include "viewer/info.h"
#include "viewer/snapshot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>

namespace pv {

namespace {

constexpr const char* kUsage =
    "Usage: polyvane [--all-meshes] [FILE.dxf]\n"
    "       polyvane --info [--all-meshes] FILE.dxf\n"
    "       polyvane --snapshot OUT.png [--size WxH] [--mode solid|wireframe|points|edges]\n"
    "                [--view front|back|left|right|top|bottom|iso] [--ortho] [--fit]\n"
    "                [--pan X,Y] [--rotate RX,RY,RZ] [--z Z] [--background R,G,B]\n"
    "                [--colour R,G,B] [--all-meshes] FILE.dxf\n"
    "       polyvane --help | --version\n"
    "\n"
    "Shows the 3DFACE entities of a DXF file. With no option, the arguments joined by single\n"
    "blanks name the file to open.\n"
    "  --info        load the file as the viewer does and print a JSON description\n"
    "  --snapshot    render the file without a display and write the picture as PNG;\n"
    "                the view, then the fit, then the pan (added to the model's place), then\n"
    "                --rotate and --z where given\n"
    "  --all-meshes  read every mesh entity: 3DFACE, polyface and polygon meshes, MESH,\n"
    "                and blocks placed by INSERT\n";

int Info(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const auto all = std::find(args.begin() + 1, args.end(), "--all-meshes");
    const bool allMeshes = all != args.end();
    if (allMeshes) args.erase(all);
    if (args.size() != 2) {
        err << "polyvane: --info takes one file name\n" << kUsage;
        return 2;
    }
    const ModelInfo info = LoadModelInfo(args[1], allMeshes);
    out << InfoJson(info) << '\n';
    return info.Error ? 1 : 0;
}

// Splits "a<sep>b<sep>c" into `count` numbers; false when the text is anything else.
template <class T> bool ParseList(const std::string& text, char sep, T* values, int count) {
    const char* p = text.data();
    const char* const end = p + text.size();
    for (int i = 0; i < count; ++i) {
        const auto r = std::from_chars(p, end, values[i]);
        if (r.ec != std::errc() || r.ptr == p) return false;
        p = r.ptr;
        if (i + 1 < count) {
            if (p == end || *p != sep) return false;
            ++p;
        }
    }
    return p == end;
}

bool ParseColour(const std::string& text, std::optional<TRgb>& colour) {
    int v[3];
    if (!ParseList(text, ',', v, 3)) return false;
    for (const int c : v)
        if (c < 0 || c > 255) return false;
    colour = TRgb{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                  static_cast<std::uint8_t>(v[2])};
    return true;
}

// Reads the options of --snapshot; returns an explanation when they are not usable.
std::optional<std::string> ParseSnapshot(const std::vector<std::string>& args, SnapshotOptions& o) {
    if (args.size() < 3) return "--snapshot needs an output file and a model file";
    o.Output = args[1];
    bool haveFile = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--all-meshes") {
            o.AllMeshes = true;
            continue;
        }
        if (a == "--ortho") {
            o.Orthographic = true;
            continue;
        }
        if (a == "--fit") {
            o.Fit = true;
            continue;
        }
        const bool takesValue = a == "--size" || a == "--mode" || a == "--rotate" || a == "--z" ||
                                a == "--background" || a == "--colour" || a == "--view" ||
                                a == "--pan";
        if (!takesValue) {
            if (haveFile) return "more than one model file: " + a;
            o.File = a;
            haveFile = true;
            continue;
        }
        if (i + 1 == args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "--size") {
            int wh[2];
            ok = ParseList(v, 'x', wh, 2);
            o.Width = wh[0];
            o.Height = wh[1];
        } else if (a == "--mode") {
            ok = v == "solid" || v == "wireframe" || v == "points" || v == "edges";
            o.Mode = v == "wireframe" ? rmWireframe : v == "points" ? rmPoints : rmSolid;
            o.Edges = v == "edges";
        } else if (a == "--rotate") {
            float r[3];
            ok = ParseList(v, ',', r, 3);
            if (ok) o.Rotation = TVec3{r[0], r[1], r[2]};
        } else if (a == "--z") {
            float z = 0;
            ok = ParseList(v, ',', &z, 1);
            if (ok) o.Z = z;
        } else if (a == "--view") {
            o.View = StandardViewNamed(v);
            ok = o.View.has_value();
        } else if (a == "--pan") {
            std::array<float, 2> pan{};
            ok = ParseList(v, ',', pan.data(), 2);
            if (ok) o.Pan = pan;
        } else if (a == "--background") {
            ok = ParseColour(v, o.Background);
        } else {
            ok = ParseColour(v, o.Colour);
        }
        if (!ok) {
            std::string message = "bad value for ";
            message += a;
            message += ": ";
            message += v;
            return message;
        }
    }
    if (!haveFile) return "--snapshot needs a model file";
    return std::nullopt;
}

int Snapshot(const std::vector<std::string>& args, std::ostream& err) {
    SnapshotOptions options;
    if (const auto problem = ParseSnapshot(args, options)) {
        err << "polyvane: " << *problem << "\n" << kUsage;
        return 2;
    }
    try {
        WriteSnapshot(options);
    } catch (const std::exception& e) {
        err << MessageOf(e) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

std::optional<int> RunOwnOption(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err) {
    if (args.empty()) return std::nullopt;
    const std::string& option = args[0];
    if (option == "--help" || option == "-h") {
        out << kUsage;
        return 0;
    }
    if (option == "--version") {
        out << "Polyvane " << kVersion << '\n';
        return 0;
    }
    if (option == "--info") return Info(args, out, err);
    if (option == "--snapshot") return Snapshot(args, err);
    if (option == "--all-meshes") return std::nullopt; // the viewer's, for this run
    // A mistyped option must not start the viewer on a file name that cannot exist.
    if (option.starts_with("--")) {
        err << "polyvane: unknown option " << option << " (a file of that name opens as ./"
            << option << ")\n"
            << kUsage;
        return 2;
    }
    return std::nullopt;
}

} // namespace pv
