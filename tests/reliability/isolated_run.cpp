/*
 * Forks a child that runs a callable, and carries its result back over a pipe. The child sends its
 * peak memory as a raw long and then the output text. The parent reads until end of file or the
 * deadline, kills a child that is late, and reaps it. It unpacks the bytes only if the exit status
 * and the length of the report are in order.
 */
#include "isolated_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::test {

namespace {

/// A field of /proc/self/status in KiB, or -1.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    // For "VmRSS:   1234 kB", n is 5 and line[5] is the colon, so a longer name with the same
    // beginning does not match; stol skips the blanks and stops before "kB".
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return -1;
}

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Leaves through _exit, so control never returns to the caller's code in the forked copy and no
// exit handlers run. An escaped exception becomes the output text and the status is still 0, so
// the parent sees a finished run.
[[noreturn]] void Child(const std::function<std::string()>& body, int fd) {
    // Forget the peak inherited from the parent, so that only this body's memory counts.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    const long start = StatusKiB("VmRSS");
    std::string output;
    try {
        output = body();
    } catch (const std::exception& e) {
        output = std::string("exception escaped: ") + e.what();
    } catch (...) {
        output = "exception escaped";
    }
    const long peak = StatusKiB("VmHWM") - start;
    WriteAll(fd, &peak, sizeof peak);
    WriteAll(fd, output.data(), output.size());
    ::close(fd);
    ::_exit(0);
}

} // namespace

Isolated RunIsolated(const std::function<std::string()>& body, int guardSeconds) {
    Isolated result;
    int fds[2];
    if (::pipe(fds) != 0) {
        result.Failure = "pipe failed";
        return result;
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.Failure = "fork failed";
        return result;
    }
    if (pid == 0) {
        ::close(fds[0]);
        Child(body, fds[1]);
    }
    ::close(fds[1]);

    // Drain the pipe before waiting for the child: an output larger than the pipe's capacity would
    // otherwise block its write, and neither side would go on.
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    bool hung = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            hung = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waiting at most 1000 ms keeps the value within int; a timeout just leads back to the
        // deadline check.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // 0 is end of file, which comes only because the parent has closed its own copy of the
        // write end.
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (hung) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    // The hang is tested first, since the SIGKILL sent above would otherwise be reported as the
    // cause.
    std::ostringstream failure;
    if (hung)
        failure << "still running after " << guardSeconds << " s";
    else if (WIFSIGNALED(status))
        failure << "killed by signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status))
                << ")";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        failure << "exited with status " << WEXITSTATUS(status);
    else if (received.size() < sizeof(long))
        failure << "ended without a report";
    if (!failure.str().empty()) {
        result.Failure = failure.str();
        return result;
    }
    std::memcpy(&result.PeakKiB, received.data(), sizeof(long));
    result.Output = received.substr(sizeof(long));
    result.Finished = true;
    return result;
}

} // namespace pv::test
