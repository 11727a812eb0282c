#include "thumbnail.h"

#include "drawing_layers.h"

#include "dxf/byte_source.h"
#include "model_load.h"
#include "replacing_file.h"
#include "scene/scene.h"
#include "snapshot.h"
#include "standard_views.h"
#include "view_fit.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pv {

namespace {

std::string TooLarge(const std::string& file, std::uint64_t limit) {
    std::string message = "'";
    message += file;
    message += "' is larger than ";
    message += std::to_string(limit);
    message += " bytes";
    return message;
}

// A model file that hands out no more than `limit` bytes: a file that grows while it is read
// is stopped at the limit, as one that was too large from the start.
class TCappedSource : public ByteSource {
public:
    TCappedSource(const std::string& file, std::uint64_t limit)
        : file_(file), source_(file), limit_(limit) {
        if (source_.SizeHint() > limit_) throw ThumbnailError(TooLarge(file_, limit_));
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = source_.Read(buffer, size);
        read_ += n;
        if (read_ > limit_) throw ThumbnailError(TooLarge(file_, limit_));
        return n;
    }
    std::uint64_t SizeHint() const override { return source_.SizeHint(); }

private:
    std::string file_;
    FileSource source_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
};

TRgbaImage Render(const std::string& file, int size, const TOpenSettings& settings) {
    if (size < 1 || size > kMaxThumbnailSide)
        throw ThumbnailError("Thumbnail size must be from 1 to " +
                             std::to_string(kMaxThumbnailSide));
    Tentity entity;
    LoadModel(entity, file, settings);
    // The layers the window would show at the opening: with the drawing's colours, not those
    // the drawing switches off or freezes.
    ShowLayersAtOpening(entity, settings.DrawingColours);
    entity.Rotation = StandardViewRotation(TStandardView::Isometric);
    entity.RenderMode = rmSolid;
    TProjectionShape shape;
    shape.Width = size;
    shape.Height = size;
    const TFit fit = FitInView(entity, shape, -kModelPosition.z);
    entity.ViewScale = fit.Scale;
    entity.Position = fit.Position;
    return DrawOffscreenTransparent(entity, size, size);
}

void WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The work of the forked process: the picture into `file`'s new file. Ends the process: exit
// code 0 when the picture is written, else 1 with the message on `report`.
[[noreturn]] void Work(const TThumbnailOptions& options, TReplacingFile& file, int report) {
    int code = 0;
    try {
        // Mesa's software renderer: it needs no device, which a file manager's sandbox lacks.
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        TOpenSettings settings;
        settings.AllMeshes = true;
        settings.OpenSource = [&options](const std::string& name) {
            return std::make_unique<TCappedSource>(name, options.MaxInput);
        };
        const std::vector<std::uint8_t> png =
            EncodePng(Render(options.Input, options.Size, settings));
        file.Write(png.data(), png.size());
        file.Flush();
    } catch (...) {
        WriteAll(report, CurrentErrorMessage());
        code = 1;
    }
    // The parent owns the new file and everything else: nothing is cleaned up here.
    std::_Exit(code);
}

// Closes a descriptor when it goes.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1) : fd_(fd) {}
    ~TDescriptor() { Close(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// The forked process: killed and waited for unless it has been waited for already.
class TChild {
public:
    explicit TChild(pid_t pid) : pid_(pid) {}
    ~TChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    /// Waits for the end; the wait status.
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_;
};

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

} // namespace

TRgbaImage RenderThumbnail(const std::string& file, int size) {
    TOpenSettings settings;
    settings.AllMeshes = true;
    return Render(file, size, settings);
}

void WriteThumbnail(const TThumbnailOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options.TimeLimit));
    struct stat info {};
    if (::stat(options.Input.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > options.MaxInput)
        throw ThumbnailError(TooLarge(options.Input, options.MaxInput));

    TReplacingFile file(options.Output);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw ThumbnailError(std::strerror(errno));
    TDescriptor reading(ends[0]);
    TDescriptor writing(ends[1]);
    const pid_t pid = ::fork();
    if (pid < 0) throw ThumbnailError(std::strerror(errno));
    if (pid == 0) {
        reading.Close();
        Work(options, file, writing.Get());
    }
    TChild child(pid);
    writing.Close();

    // The work's message, until the pipe's end (the process is gone) or the deadline.
    std::string message;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            throw ThumbnailError("Gave up after " + Seconds(options.TimeLimit) + " seconds");
        pollfd wait{reading.Get(), POLLIN, 0};
        const int ready =
            ::poll(&wait, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        if (ready < 0 && errno != EINTR) throw ThumbnailError(std::strerror(errno));
        if (ready <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(reading.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    const int status = child.Wait();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        file.Commit();
        return;
    }
    if (message.empty())
        message = WIFSIGNALED(status)
                      ? "The drawing ended with signal " + std::to_string(WTERMSIG(status))
                      : "The drawing failed";
    throw ThumbnailError(message);
}

} // namespace pv
