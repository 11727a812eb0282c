// A face sink that keeps what it is given, for the reader tests.
#pragma once

#include "dxf/face_sink.h"
#include "dxf/read_ahead.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pv::test {

// Collects the faces a reader emits so that a test can compare them with the ones it expects. Each
// Triangle call appends one entry to Triangles and one to Hidden, so the same index in both lists
// means the same face, in order of arrival. Join builds the input text line by line.
struct TTriangle {
    TCorner A, B, C;
    // Corner order counts: with distinct corners, (a, b, c) and (b, c, a) are unequal.
    friend bool operator==(const TTriangle&, const TTriangle&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TTriangle& t) {
        const auto corner = [&](const TCorner& c) {
            out << '(' << c.x << ", " << c.y << ", " << c.z << ')';
        };
        corner(t.A);
        out << ' ';
        corner(t.B);
        out << ' ';
        corner(t.C);
        return out;
    }
};

class TRecordingSink : public TLookaheadSink {
public:
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        Triangles.push_back({a, b, c});
        Hidden.push_back(hidden);
    }
    // Announced corners are dropped, so only finished triangles are recorded.
    void Upcoming(const TCorner&) override {}
    std::vector<TTriangle> Triangles;
    std::vector<TEdgeBits> Hidden; ///< of each triangle
};

/// The lines joined, each followed by `eol`.
inline std::string Join(std::initializer_list<std::string_view> lines,
                        std::string_view eol = "\r\n") {
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += eol;
    }
    return text;
}

} // namespace pv::test
