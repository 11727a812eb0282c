// Runs the built polyvane executable as a user would, and keeps what it wrote and how it ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pv::test {

struct ProgramRun {
    int ExitCode = -1; ///< the exit status, or -1 when a signal ended the program
    int Signal = 0;    ///< the signal that ended it, or 0
    std::string Out;   ///< everything written to standard output
    std::string Err;   ///< everything written to standard error
};

/// Where and how a run happens, beyond its arguments.
struct RunSettings {
    /// The executable to run; the built polyvane when empty.
    std::filesystem::path Program = {};
    std::filesystem::path Folder = {}; ///< the working folder; the current one when empty
    /// A limit on the program's address space (RLIMIT_AS), in bytes; 0 for none.
    std::uint64_t AddressSpace = 0;
    /// A limit on the size of the files the program writes (RLIMIT_FSIZE), in bytes; 0 for
    /// none. A write past it fails with EFBIG ("File too large"), as on a full disk.
    std::uint64_t FileSize = 0;
    /// Run as the user and group "nobody" (65534) when the tests run as root, whom no file
    /// permission stops.
    bool AsNobody = false;
};

/// The built polyvane executable.
std::filesystem::path ProgramPath();

/// Runs the program (settings.Program or ProgramPath()) with `args` after its name, standard input
/// empty, in the current folder and the current environment (sanitizer options included), except
/// that it gets no display platform: a run that should have stayed on the command line but started
/// the viewer ends at once instead of waiting for a window to close.
ProgramRun RunProgram(const std::vector<std::string>& args, const RunSettings& settings = {});

/// A new empty folder under the temporary folder, of a name no other process uses, removed
/// with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// "exit 2" or "signal 6", for failure messages.
std::string HowItEnded(const ProgramRun& run);

} // namespace pv::test
