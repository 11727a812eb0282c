// Small builders of DXF text for the reliability tests.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pv::test {

/// Each item followed by `eol`.
inline std::string Lines(std::initializer_list<std::string_view> items,
                         std::string_view eol = "\r\n") {
    std::string out;
    for (const std::string_view item : items) {
        out += item;
        out += eol;
    }
    return out;
}

/// x, y, z texts of the four corners.
using CornerTexts = std::array<std::array<std::string, 3>, 4>;

/// A 3DFACE entity: group code 0 "3DFACE", a layer, then the twelve corner pairs.
inline std::string Face(const CornerTexts& c, std::string_view eol = "\r\n") {
    std::string out = Lines({"0", "3DFACE", "8", "0"}, eol);
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            out += Lines({std::to_string(10 * (a + 1) + k), c[k][a]}, eol);
    return out;
}

/// Up to and including the "ENTITIES" line.
inline std::string Head(std::string_view eol = "\r\n") {
    return Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "0", "ENDSEC", "0",
                  "SECTION", "2", "ENTITIES"},
                 eol);
}

/// The end of the entities section and of the file.
inline std::string Tail(std::string_view eol = "\r\n") {
    return Lines({"0", "ENDSEC", "0", "EOF"}, eol);
}

/// The unit square (0,0,0) (1,0,0) (1,1,0) (0,1,0): two faces, four points.
inline const CornerTexts kSquare = {
    {{"0", "0", "0"}, {"1", "0", "0"}, {"1", "1", "0"}, {"0", "1", "0"}}};

/// A whole file holding the unit square.
inline std::string SquareFile(std::string_view eol = "\r\n") {
    return Head(eol) + Face(kSquare, eol) + Tail(eol);
}

} // namespace pv::test
