#include "dxf_reader.h"

#include "errors.h"
#include "text_convert.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pv {

namespace {

constexpr char kCtrlZ = 26;

InOutError OpenError(int err, const std::string& fileName) {
    using K = InOutError::Kind;
    switch (err) {
    case ENOENT: {
        // The file is missing: tell a missing file in an existing folder from a missing folder.
        const std::size_t slash = fileName.rfind('/');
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

// Splits the byte stream into lines and hands each line on in pieces, so that no line,
// however long, has to be held whole.
class LineReader {
public:
    explicit LineReader(ByteSource& source) : source_(source), buffer_(1 << 20) {}

    /// True when nothing is left or the next character is a Ctrl-Z.
    bool AtEnd() { return !Fill() || buffer_[pos_] == kCtrlZ; }

    /// Reads one line, calling sink(std::string_view) for its pieces (none for an empty line).
    template <class Sink> void ReadLine(Sink&& sink) {
        while (Fill()) {
            const char* start = buffer_.data() + pos_;
            const char* stop = buffer_.data() + end_;
            const char* p = start;
            while (p != stop && *p != '\r' && *p != '\n' && *p != kCtrlZ)
                ++p;
            if (p != start) sink(std::string_view(start, static_cast<std::size_t>(p - start)));
            pos_ += static_cast<std::size_t>(p - start);
            if (p == stop) continue;
            if (*p == kCtrlZ) return; // the end of the text: left in place
            ++pos_;
            if (*p == '\r' && Fill() && buffer_[pos_] == '\n') ++pos_;
            return;
        }
    }

    void SkipLine() {
        ReadLine([](std::string_view) {});
    }

    /// Reads one line and tells whether it is exactly `word`.
    bool LineIs(std::string_view word) {
        std::size_t length = 0;
        bool same = true;
        ReadLine([&](std::string_view piece) {
            if (same && length + piece.size() <= word.size())
                same = word.compare(length, piece.size(), piece) == 0;
            else
                same = false;
            length += piece.size();
        });
        return same && length == word.size();
    }

private:
    bool Fill() {
        if (pos_ < end_) return true;
        if (done_) return false;
        pos_ = 0;
        end_ = source_.Read(buffer_.data(), buffer_.size());
        done_ = end_ == 0;
        return !done_;
    }

    ByteSource& source_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool done_ = false;
};

// Position of a corner coordinate in the twelve (corner * 3 + axis), or -1.
int CornerSlot(std::int32_t code) {
    if (code < 10 || code > 33) return -1;
    const int axis = code / 10 - 1, corner = code % 10;
    return corner <= 3 ? corner * 3 + axis : -1;
}

void AddCorner(tface& f, const float* c) {
    f.AddVertex(c[0], c[1], c[2], 0, 0, 1);
}

void BuildFaces(Tentity& e, const float (&c)[12]) {
    const float* c0 = c;
    const float* c1 = c + 3;
    const float* c2 = c + 6;
    const float* c3 = c + 9;
    if (c3[0] == c2[0] && c3[1] == c2[1] && c3[2] == c2[2]) {
        tface& f = e.NewFace();
        AddCorner(f, c2);
        AddCorner(f, c1);
        AddCorner(f, c0);
        return;
    }
    tface& f1 = e.NewFace();
    AddCorner(f1, c3);
    AddCorner(f1, c2);
    AddCorner(f1, c1);
    tface& f2 = e.NewFace();
    AddCorner(f2, c3);
    AddCorner(f2, c1);
    AddCorner(f2, c0);
}

class StringSource : public ByteSource {
public:
    explicit StringSource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, bytes_.size());
        std::memcpy(buffer, bytes_.data(), n);
        bytes_.remove_prefix(n);
        return n;
    }

private:
    std::string_view bytes_;
};

} // namespace

void ReadDxf(Tentity& entity, ByteSource& source) {
    LineReader in(source);

    bool found;
    do {
        found = in.LineIs("ENTITIES");
    } while (!found && !in.AtEnd());
    if (!found) return;

    float corners[12] = {};
    bool inFace = false;
    do {
        IntScanner codeLine;
        in.ReadLine([&](std::string_view piece) { codeLine.Feed(piece); });
        if (!codeLine.Valid()) {
            in.SkipLine(); // the value line belongs to the pair read before the error
            throw ConvertError(codeLine.Quoted());
        }
        const std::int32_t code = codeLine.Value();
        if (code == 0) {
            if (inFace) BuildFaces(entity, corners);
            char name[7];
            std::size_t length = 0;
            in.ReadLine([&](std::string_view piece) {
                for (const char ch : piece) {
                    if (length < sizeof name) name[length] = ch;
                    ++length;
                }
            });
            const std::string_view value(name, std::min(length, sizeof name));
            inFace = length == 6 && value == "3DFACE";
            if (length == 6 && value == "ENDSEC") return;
        } else if (const int slot = CornerSlot(code); slot >= 0) {
            RealScanner number;
            in.ReadLine([&](std::string_view piece) { number.Feed(piece); });
            corners[slot] = number.Finish();
        } else {
            in.SkipLine();
        }
    } while (!in.AtEnd());
}

void ReadDxfString(Tentity& entity, std::string_view bytes) {
    entity.Clear();
    StringSource source(bytes);
    ReadDxf(entity, source);
}

FileSource::FileSource(const std::string& fileName) {
    // Non-blocking, so that opening a FIFO with no writer cannot hang; the descriptor is
    // refused below anyway unless it is a regular file.
    fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw OpenError(errno, fileName);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int err = errno;
        ::close(fd_);
        throw InOutError(InOutError::Kind::Other, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw InOutError(InOutError::Kind::AccessDenied, EACCES);
    }
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        throw OpenError(errno, {});
    }
}

void Tentity::LoadFromDxf(const std::string& fileName) {
    Clear();
    FileSource file(fileName);
    ReadDxf(*this, file);
}

} // namespace pv
