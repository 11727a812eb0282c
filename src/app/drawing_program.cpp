/*
 * Finds the drawing executable from the running one's path and replaces the process with it.
 * OwnExecutable gives the full path, DrawingProgramPlaces turns it into candidates,
 * FindDrawingProgram picks the first that can be run, and RunDrawingProgram starts it.
 */
#include "drawing_program.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#ifndef POLYVANE_DRAWING_PROGRAM_FOLDER
#error "POLYVANE_DRAWING_PROGRAM_FOLDER: the libexec folder relative to the bin folder"
#endif

namespace pv {

const char* const kDrawingProgramFolder = POLYVANE_DRAWING_PROGRAM_FOLDER;

namespace {

bool IsRunnableFile(const std::string& path) {
    std::error_code error;
    // With an error_code, a missing or unreachable path gives false and does not throw. The access
    // check is separate because a regular file may lack execute permission.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string OwnExecutable() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute())
        throw DrawingProgramError("cannot tell where its own executable is (/proc/self/exe: " +
                                  (error ? error.message() : self.string()) + ")");
    return self.string();
}

std::vector<std::string> DrawingProgramPlaces(const std::string& self) {
    const std::filesystem::path folder = std::filesystem::path(self).parent_path();
    // For /usr/bin/polyvane and the folder ../libexec/polyvane this gives
    // /usr/libexec/polyvane/polyvane-gui; the ".." is resolved in the text alone, without
    // following links.
    return {(folder / kDrawingProgramFolder / kDrawingProgramName).lexically_normal().string(),
            (folder / kDrawingProgramName).string()};
}

std::string FindDrawingProgram(const std::string& self) {
    const std::vector<std::string> places = DrawingProgramPlaces(self);
    for (const std::string& place : places)
        if (IsRunnableFile(place)) return place;
    std::string message = "the viewer's executable is missing (looked for ";
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i > 0) message += " and ";
        message += places[i];
    }
    message += "); --info and --export work without it";
    throw DrawingProgramError(message);
}

void RunDrawingProgram(char** argv) {
    const std::string program = FindDrawingProgram(OwnExecutable());
    ::execv(program.c_str(), argv);
    // Reached only when execv failed, as success never returns. errno is saved at once because
    // building the message may change it.
    const int err = errno;
    throw DrawingProgramError("cannot run " + program + ": " + std::strerror(err));
}

} // namespace pv
