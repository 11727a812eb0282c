// Model files for the viewer tests, written into a fresh temporary folder per test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace pv::test {

/// DXF text of one 3DFACE quadrilateral facing +z (seen from the viewer), side `size`,
/// centred on (cx, cy).
inline std::string DxfFace(double cx, double cy, double size) {
    const double h = size / 2;
    const double xs[4] = {cx - h, cx + h, cx + h, cx - h};
    const double ys[4] = {cy - h, cy - h, cy + h, cy + h};
    std::string text = "0\r\n3DFACE\r\n8\r\n0\r\n";
    // The reader builds corners 3, 2, 1 and 3, 1, 0: listing the corners clockwise seen from
    // +z makes those triangles counter-clockwise, facing +z.
    const int order[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        const int c = order[i];
        text += std::to_string(10 + i) + "\r\n" + std::to_string(xs[c]) + "\r\n";
        text += std::to_string(20 + i) + "\r\n" + std::to_string(ys[c]) + "\r\n";
        text += std::to_string(30 + i) + "\r\n0\r\n";
    }
    return text;
}

inline std::string DxfFile(std::string_view entities) {
    return "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + std::string(entities) +
           "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

/// A unit square as a polyface mesh of one four-cornered face record, then a 3DSOLID: two
/// faces for the reading of all mesh entities (one record skipped), none for the reading of
/// 3DFACEs.
inline const std::string kPolyfaceSquare =
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n70\r\n64\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n1\r\n20\r\n0\r\n30\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n1\r\n20\r\n1\r\n30\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n1\r\n30\r\n0\r\n70\r\n192\r\n"
    "0\r\nVERTEX\r\n70\r\n128\r\n71\r\n1\r\n72\r\n2\r\n73\r\n3\r\n74\r\n4\r\n"
    "0\r\nSEQEND\r\n0\r\n3DSOLID\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

/// A temporary folder that goes away with the object.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("polyvane_app_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// Writes `text` to the named file and returns its path.
    std::string Write(const std::string& name, std::string_view text) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

/// One face, then a group code that is not an integer: the reader stops with a conversion
/// error after building the face.
inline std::string BrokenDxf() {
    return "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + DxfFace(0, 0, 2) + "0\r\n3DFACE\r\nabc\r\n0\r\n";
}

} // namespace pv::test
