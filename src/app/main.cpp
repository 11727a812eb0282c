#include "cli.h"

#include <iostream>
#include <utility>

#ifdef POLYVANE_HAVE_VIEWER
#include "viewer.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    pv::TCommandLine viewer;
    if (const auto code = pv::RunOwnOption(args, std::cout, std::cerr, &viewer)) return *code;
#ifdef POLYVANE_HAVE_VIEWER
    return pv::RunViewer(argc > 0 ? argv[0] : "polyvane", std::move(viewer.FileWords),
                         viewer.AllMeshes, viewer.DrawingColours);
#else
    std::cerr << "polyvane: this build has no viewer; use --info\n";
    return 2;
#endif
}
