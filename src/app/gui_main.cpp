// polyvane-gui: the drawing executable that `polyvane` runs for the viewer, --snapshot and
// --thumbnail, with the same arguments. It reads them again, so run by hand it behaves as
// `polyvane` does.
#include "cli.h"
#include "cli_draw.h"

#include <iostream>
#include <utility>

#ifdef POLYVANE_HAVE_VIEWER
#include "viewer.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    pv::TCommandLine line;
    if (const auto code = pv::RunOwnOption(args, std::cout, std::cerr, &line)) return *code;
    if (line.Command != pv::TCommand::Viewer)
        return pv::RunDrawingCommand(line, std::cout, std::cerr);
#ifdef POLYVANE_HAVE_VIEWER
    return pv::RunViewer(argc > 0 ? argv[0] : "polyvane", std::move(line.FileWords), line.AllMeshes,
                         line.DrawingColours);
#else
    std::cerr << "polyvane: this build has no viewer; use --info\n";
    return 2;
#endif
}
