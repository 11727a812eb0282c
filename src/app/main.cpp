// polyvane: reads the command line, runs --info, --export, --help and --version itself, and
// hands the viewer, --snapshot and --thumbnail to the drawing executable, which loads Qt and
// OpenGL. Nothing here maps either.
#include "base/errors.h"
#include "cli.h"
#include "drawing_program.h"

#include <iostream>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const auto code = pv::RunOwnOption(args, std::cout, std::cerr)) return *code;
    try {
        pv::RunDrawingProgram(argv);
    } catch (...) {
        std::cerr << "polyvane: " << pv::CurrentErrorMessage() << '\n';
    }
    return 1;
}
