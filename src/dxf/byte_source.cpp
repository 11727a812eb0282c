/*
 * Supplies the DXF readers with bytes from memory or from a regular file, and turns failed system
 * calls into InOutError. A memory source gives up its bytes either whole through InMemory or
 * piecewise through Read, both consuming the same view. A file source checks its descriptor once,
 * in the constructor, so Read has only interruptions and errors to handle.
 */
#include "byte_source.h"

#include "base/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {

namespace {

InOutError OpenError(int err, const std::string& fileName) {
    using K = InOutError::Kind;
    switch (err) {
    case ENOENT: {
        // The file is missing: tell a missing file in an existing folder from a missing folder.
        const std::size_t slash = fileName.rfind('/');
        // "a.dxf" gives ".", "/a.dxf" gives "/" and "dir/a.dxf" gives "dir".
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : fileName.substr(0, slash);
        struct stat st {};
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {K::NotFound, err};
        return {K::InvalidName, err};
    }
    case ENOTDIR:
        return {K::InvalidName, err};
    case EMFILE:
    case ENFILE:
        return {K::TooManyFiles, err};
    case EACCES:
    case EPERM:
    case EISDIR:
        return {K::AccessDenied, err};
    default:
        return {K::Other, err};
    }
}

} // namespace

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size());
    std::memcpy(buffer, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return n;
}

std::optional<std::string_view> MemorySource::InMemory() {
    const std::string_view all = bytes_;
    // Emptying the view gives the bytes out once: a later Read returns 0 and SizeHint reports 0.
    bytes_ = {};
    return all;
}

FileSource::FileSource(const std::string& fileName) {
    // Non-blocking, so that opening a FIFO with no writer cannot hang; the descriptor is
    // refused below anyway unless it is a regular file.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw OpenError(errno, fileName);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        // errno is saved first because close may overwrite it. The destructor does not run when a
        // constructor throws, so each failure path closes the descriptor itself.
        const int err = errno;
        ::close(fd_);
        throw InOutError(InOutError::Kind::Other, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw InOutError(InOutError::Kind::AccessDenied, EACCES);
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        // A signal arrived before any byte was read, so the same read can simply be repeated.
        if (errno == EINTR) continue;
        throw OpenError(errno, {});
    }
}

} // namespace pv
