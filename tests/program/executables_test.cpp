// polyvane runs --info, --export, --help and --version itself, without Qt or OpenGL, and hands
// the commands that draw to the drawing executable found from its own path.
#include "run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = POLYVANE_SAMPLES_DIR;

// The shared libraries the dynamic loader maps for `program` before main (ldd's list: the
// libraries it names and theirs), one file name per entry. Libraries that the environment
// preloads (the sanitizer runs preload Mesa's driver) are not the program's: ldd is run
// without them.
std::vector<std::string> LoadedLibraries(const fs::path& program) {
    const std::string command = "env -u LD_PRELOAD ldd '" + program.string() + "' 2>&1";
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return {};
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    std::vector<std::string> names;
    static const std::regex entry(R"(^\s*(\S+\.so[^\s]*)\s)");
    std::smatch match;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(from, end - from);
        if (std::regex_search(line, match, entry)) names.push_back(match[1].str());
        from = end + 1;
    }
    return names;
}

TEST(Executables, PolyvaneMapsNeitherQtNorGl) {
    const std::vector<std::string> libraries = LoadedLibraries(ProgramPath());
    // The list is read at all: the C library is always on it.
    ASSERT_TRUE(std::any_of(libraries.begin(), libraries.end(),
                            [](const std::string& name) { return name.starts_with("libc.so"); }))
        << libraries.size() << " libraries";
    static const std::regex drawing(
        R"(^lib(Qt6|GL|EGL|OpenGL|GLU|GLX|GLdispatch|gbm|png|X11|xcb|wayland|icu)[^/]*$)");
    for (const std::string& name : libraries)
        EXPECT_FALSE(std::regex_match(name, drawing)) << name;
}

// A copy of polyvane alone in a folder: what needs no drawing still works, the rest says what
// is missing.
TEST(Executables, WithoutTheDrawingExecutable) {
    const ScratchFolder scratch;
    const fs::path lone = scratch.Path() / "polyvane";
    fs::copy_file(ProgramPath(), lone);
    RunSettings settings;
    settings.Program = lone;
    settings.Folder = scratch.Path();

    const ProgramRun info = RunProgram({"--info", kSamples + "/cube.dxf"}, settings);
    EXPECT_EQ(info.ExitCode, 0) << HowItEnded(info) << "\n" << info.Err;
    EXPECT_NE(info.Out.find("\"faces\": 12,"), std::string::npos) << info.Out;
    const ProgramRun exported =
        RunProgram({"--export", "cube.stl", kSamples + "/cube.dxf"}, settings);
    EXPECT_EQ(exported.ExitCode, 0) << HowItEnded(exported) << "\n" << exported.Err;
    EXPECT_TRUE(fs::exists(scratch.Path() / "cube.stl"));

    const std::string missing = "polyvane: the viewer's executable is missing (looked for ";
    const std::string beside = (scratch.Path() / "polyvane-gui").string();
    const std::vector<std::vector<std::string>> drawing = {
        {"--snapshot", "cube.png", kSamples + "/cube.dxf"},
        {"--thumbnail", kSamples + "/cube.dxf", "cube.png", "64"},
        {kSamples + "/cube.dxf"},
        {},
    };
    for (const std::vector<std::string>& args : drawing) {
        const ProgramRun run = RunProgram(args, settings);
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        EXPECT_EQ(run.ExitCode, 1) << HowItEnded(run);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err.rfind(missing, 0), 0u) << run.Err;
        EXPECT_NE(run.Err.find(beside), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    }
    EXPECT_FALSE(fs::exists(scratch.Path() / "cube.png"));
}

} // namespace
} // namespace pv::test
