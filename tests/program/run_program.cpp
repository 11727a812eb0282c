/*
 * Runs a program as a child process and hands back its exit code or signal with all it printed.
 * The arguments and a changed copy of the environment are built first, then the forked child
 * redirects its streams to files in a scratch folder, applies the limits asked for and executes
 * the program. The parent waits for the end and reads the files before that folder is removed.
 */
#include "run_program.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace pv::test {

namespace {

namespace fs = std::filesystem;

// Binary, so that line ends arrive unchanged. A file that can't be opened reads as empty.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

ScratchFolder::ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "polyvane-program-XXXXXX").string();
    // Replaces the six X in place with a unique ending and creates the folder for its owner alone,
    // mode 700.
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp: " + std::string(std::strerror(errno)));
    path_ = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The form with an error code doesn't throw for a failed removal, as a destructor must not.
    fs::remove_all(path_, ignored);
}

fs::path ProgramPath() {
    return POLYVANE_PROGRAM;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const RunSettings& settings) {
    const ScratchFolder folder;
    const std::string outFile = (folder.Path() / "out").string();
    const std::string errFile = (folder.Path() / "err").string();
    const std::string workFolder = settings.Folder.string();

    std::vector<std::string> argText{
        (settings.Program.empty() ? ProgramPath() : settings.Program).string()};
    argText.insert(argText.end(), args.begin(), args.end());
    // These pointers lead into argText, which must not change from here on; execve needs the
    // closing null.
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) envText.emplace_back(*e);
    envText.emplace_back("QT_QPA_PLATFORM=no-display-in-command-line-tests");
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Between fork and exec the child calls only async-signal-safe functions; every text it
    // needs is made before. Files rather than pipes for the output: the program may fill both
    // streams without waiting for a reader.
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        // Opened before the change of user below: nobody couldn't enter the scratch folder, but
        // descriptors already open keep working.
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0)
            ::_exit(126);
        if (!workFolder.empty() && ::chdir(workFolder.c_str()) != 0) ::_exit(126);
        if (settings.AddressSpace != 0) {
            // Soft and hard limit alike, so an ordinary user's program can't raise it again.
            const rlimit limit{settings.AddressSpace, settings.AddressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (settings.FileSize != 0) {
            // Ignored, the signal leaves the write to fail with EFBIG (exec keeps SIG_IGN).
            ::signal(SIGXFSZ, SIG_IGN);
            // Counts for each file written, the captured output included.
            const rlimit limit{settings.FileSize, settings.FileSize};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        // Groups go first, because after setuid the process may no longer change them. Without
        // root the step is skipped and the program runs as the current user.
        if (settings.AsNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal caught by the parent may interrupt the wait, which is then simply repeated.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            throw std::runtime_error("waitpid: " + std::string(std::strerror(errno)));

    ProgramRun run;
    // 126 here means that the child's preparation failed, 127 that the program couldn't be
    // executed, unless the program itself returned that code.
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
    run.Out = ReadAll(outFile);
    run.Err = ReadAll(errFile);
    return run;
}

std::string HowItEnded(const ProgramRun& run) {
    return run.Signal != 0 ? "signal " + std::to_string(run.Signal)
                           : "exit " + std::to_string(run.ExitCode);
}

} // namespace pv::test
