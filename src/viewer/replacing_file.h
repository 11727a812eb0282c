// A file written in full or not at all: the bytes go to a new file beside it, which takes the
// file's name only once it is complete.
#pragma once

#include "base/errors.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pv {

/// A file that cannot be written: "Cannot write '<file>': <the system's reason>".
class FileWriteError : public PvError {
public:
    FileWriteError(const std::string& fileName, int err);
};

/// A new file beside `fileName` (same folder, a name beginning with '.'), written through a
/// buffer of its own; Commit renames it to `fileName`, replacing any file of that name. An
/// object that goes without Commit removes its file: a failed write leaves neither a part of
/// the file nor a change to the old one. The file gets the permissions the umask gives.
class TReplacingFile {
public:
    /// Creates the new file. Throws FileWriteError (for `fileName`, with the reason the new
    /// file could not be made: a missing folder, no permission, ...).
    explicit TReplacingFile(std::string fileName);
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    /// Appends `size` bytes. Throws FileWriteError (a full disk, a file size limit, ...).
    void Write(const void* data, std::size_t size);
    /// Writes what is buffered to the new file. Throws as Write.
    void Flush();
    /// Writes what is buffered, closes the file and gives it the final name. Throws
    /// FileWriteError; the new file is gone then.
    void Commit();

    /// The name of the new file until Commit.
    const std::string& TemporaryName() const { return temporary_; }
    const std::string& FileName() const { return fileName_; }

private:
    [[noreturn]] void Fail(int err);

    std::string fileName_;
    std::string temporary_;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace pv
