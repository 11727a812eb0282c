#include "cli.h"

#include <iostream>

#ifdef POLYVANE_HAVE_VIEWER
#include "viewer.h"
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto code = pv::RunOwnOption(args, std::cout, std::cerr)) return *code;
#ifdef POLYVANE_HAVE_VIEWER
    return pv::RunViewer(argc, argv);
#else
    std::cerr << "polyvane: this build has no viewer; use --info\n";
    return 2;
#endif
}
