/*
 * Collects bytes in a 1 MiB buffer, writes them to a temporary file and renames that over the
 * target in Commit. Two members hold the state: fd_ is -1 once the file is closed, which makes
 * Write, Flush and Commit throw EBADF, and temporary_ is empty once no file is left to remove.
 * System errors while writing or committing go through Fail, which clears both.
 */
#include "replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace pv {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 20;

std::string Reason(const std::string& fileName, int err) {
    std::string message = "Cannot write '";
    message += fileName;
    message += "': ";
    message += std::strerror(err);
    return message;
}

// Opens a new file beside `fileName` that no one else uses; its descriptor, with its name in
// `path`, or -1 with errno set.
int OpenBeside(const std::string& fileName, std::string& path) {
    const std::filesystem::path target(fileName);
    // A name such as "out/" has no file part to put a file beside.
    if (target.filename().empty()) {
        errno = EISDIR;
        return -1;
    }
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(++counter);
        name += ".tmp";
        // Same folder, so that the rename stays within one file system.
        path = (target.parent_path() / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another number; other errors go to the caller, as
        // does EEXIST after 100 tries.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

FileWriteError::FileWriteError(const std::string& fileName, int err)
    : PvError(Reason(fileName, err)) {}

TReplacingFile::TReplacingFile(std::string fileName) : fileName_(std::move(fileName)) {
    fd_ = OpenBeside(fileName_, temporary_);
    if (fd_ < 0) throw FileWriteError(fileName_, errno);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

TReplacingFile::~TReplacingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

// `err` holds errno as it was before close and unlink can change it.
void TReplacingFile::Fail(int err) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temporary_.c_str());
    temporary_.clear();
    throw FileWriteError(fileName_, err);
}

void TReplacingFile::Flush() {
    if (fd_ < 0) throw FileWriteError(fileName_, EBADF);
    const char* p = buffer_.get();
    std::size_t left = used_;
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        // write may take fewer bytes than asked; the loop goes on with the rest.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    used_ = 0;
}

void TReplacingFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) throw FileWriteError(fileName_, EBADF);
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // With 6 bytes free, 10 go as 6, a flush, then 4.
        const std::size_t n = std::min(size, kBufferSize - used_);
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
        if (used_ == kBufferSize) Flush();
    }
}

void TReplacingFile::Commit() {
    if (fd_ < 0) throw FileWriteError(fileName_, EBADF);
    Flush();
    const int fd = fd_;
    // Cleared first, so that Fail does not close the descriptor a second time.
    fd_ = -1;
    // close reports what a network file system only finds out at the end.
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temporary_.c_str(), fileName_.c_str()) != 0) Fail(errno);
    temporary_.clear();
}

} // namespace pv
