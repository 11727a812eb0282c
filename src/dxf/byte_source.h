// Where the DXF readers take their bytes from: a file, a block of memory, or any source a
// test makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Fills up to `size` bytes; returns 0 only at the end. Throws InOutError on failure.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    /// The whole input, when the source already holds it in memory: the readers then take
    /// it without copying and never call Read.
    virtual std::optional<std::string_view> InMemory() { return std::nullopt; }
    /// The number of bytes the source holds, when it is known (0: unknown). Sizes the
    /// readers' buffer and the progress of an opening.
    virtual std::uint64_t SizeHint() const { return 0; }
};

/// Bytes in memory, which the caller keeps alive while they are read.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t size) override;
    std::optional<std::string_view> InMemory() override;
    std::uint64_t SizeHint() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
};

/// A file opened for reading: "File not found", "Invalid filename", "Too many open files",
/// "File access denied" (also for folders, FIFOs and devices) or "I/O error <errno>". The
/// descriptor is closed when the object dies.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& fileName);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;
    std::size_t Read(char* buffer, std::size_t size) override;
    std::uint64_t SizeHint() const override { return size_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace pv
