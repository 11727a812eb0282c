#include "cli.h"

#include "info.h"

namespace pv {

namespace {

constexpr const char* kUsage =
    "Usage: polyvane [FILE.dxf]\n"
    "       polyvane --info FILE.dxf\n"
    "       polyvane --snapshot OUT.png [--size WxH] [--mode solid|wireframe|points]\n"
    "                [--rotate RX,RY,RZ] [--z Z] [--background R,G,B] [--colour R,G,B] FILE.dxf\n"
    "       polyvane --help | --version\n"
    "\n"
    "Shows the 3DFACE entities of a DXF file. With no option, the arguments joined by single\n"
    "blanks name the file to open.\n"
    "  --info      load the file as the viewer does and print a JSON description\n"
    "  --snapshot  render the file without a display and write the picture as PNG\n";

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << "polyvane: --info takes one file name\n" << kUsage;
        return 2;
    }
    const ModelInfo info = LoadModelInfo(args[1]);
    out << InfoJson(info) << '\n';
    return info.Error ? 1 : 0;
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
        out << "Polyvane 1.3\n";
        return 0;
    }
    if (option == "--info") return Info(args, out, err);
    return std::nullopt;
}

} // namespace pv
