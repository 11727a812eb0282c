#include "picture_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace pv {

namespace {

// A new, empty file beside `fileName` that no one else uses; its name, or empty when none can
// be made there.
std::string NewFileBeside(const std::string& fileName) {
    const std::filesystem::path target(fileName);
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) on "text" + a
        // temporary string.
        std::string name = ".";
        name += target.filename().string();
        name += '.';
        name += std::to_string(::getpid());
        name += '.';
        name += std::to_string(++counter);
        name += ".tmp";
        std::string path = (target.parent_path() / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    return {};
}

} // namespace

void WritePngReplacing(const std::string& fileName, const TRgbImage& image) {
    const ImageFileError failed("Cannot write '" + fileName + "'");
    if (std::filesystem::path(fileName).filename().empty()) throw failed;
    const std::string temporary = NewFileBeside(fileName);
    if (temporary.empty()) throw failed;
    try {
        WritePng(temporary, image);
    } catch (const ImageFileError&) {
        std::remove(temporary.c_str());
        throw failed;
    }
    if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw failed;
    }
}

} // namespace pv
