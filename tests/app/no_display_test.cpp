// The program started with no display to show its windows on: one line that points to the
// options that need none, one with Qt's reason, exit code 1, and no abort.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ProgramRun {
    int Status = -1;
    std::string Err;
};

// Runs the program with `environment` in place of the process's and collects its standard
// error.
ProgramRun RunProgram(const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> env;
        for (const std::string& entry : environment)
            env.push_back(const_cast<char*>(entry.c_str()));
        env.push_back(nullptr);
        char* const argv[] = {const_cast<char*>(POLYVANE_PROGRAM), nullptr};
        ::execve(POLYVANE_PROGRAM, argv, env.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    ProgramRun run;
    std::array<char, 4096> buffer{};
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0)
        run.Err.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    ::waitpid(child, &run.Status, 0);
    return run;
}

// Our line, then the reason Qt gave (a launch that found no display though one ran must say
// why).
TEST(NoDisplayTest, SaysSoWithQtsReasonAndExitsWithOne) {
    const std::string home = "HOME=" + std::string(::testing::TempDir());
    const struct {
        std::vector<std::string> Environment;
        std::string Reason;
    } cases[] = {
        {{"QT_QPA_PLATFORM=xcb", home}, "qt.qpa.xcb: could not connect to display"},
        {{home}, "qt.qpa.xcb: could not connect to display"},
        {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:9876", home},
         "qt.qpa.xcb: could not connect to display :9876"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.Environment);
        ASSERT_TRUE(WIFEXITED(run.Status))
            << "ended by signal " << WTERMSIG(run.Status) << ": " << run.Err;
        EXPECT_EQ(WEXITSTATUS(run.Status), 1);
        EXPECT_EQ(run.Err,
                  "polyvane: no display to show the viewer on; without one, use --snapshot "
                  "OUT.png FILE.dxf to draw a model or --info FILE.dxf to describe it\n"
                  "polyvane: Qt: " +
                      c.Reason + "\n");
    }
}

} // namespace
