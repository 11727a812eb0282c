// Reading on two threads gives what reading on one gives: the same faces with the same
// points in the same order, the same error, the same mesh after an error.
#include "base/errors.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace pv {
namespace {

// Everything a reading leaves: point positions in order, each corner's point by position in
// Points, each corner's normal, and the message of the error that ended it.
struct TOutcome {
    std::vector<TVec3> Points;
    std::vector<long> Corners;
    std::vector<TVec3> Normals;
    std::string Error;
    friend bool operator==(const TOutcome&, const TOutcome&) = default;
};

TOutcome Read(const std::string& text, TReadThreads threads) {
    Tentity e;
    e.SetColour(120, 170, 210);
    TOutcome out;
    try {
        MemorySource source(text);
        ReadDxf(e, source, {nullptr, threads});
    } catch (const PvError& error) {
        out.Error = error.Message();
    }
    std::unordered_map<const Tpoint*, long> number;
    for (const Tpoint& p : e.Points) {
        number.emplace(&p, static_cast<long>(out.Points.size()));
        out.Points.push_back({p.x, p.y, p.z});
    }
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            out.Corners.push_back(number.at(f.Vertices[i].Point));
            out.Normals.push_back(f.Vertices[i].Normal);
        }
    return out;
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A closed tube of `n` x `m` quadrilaterals, written as 3DFACEs with six-digit coordinates:
// large enough for many batches of triangles between the threads.
std::string Tube(int n, int m, const std::string& after = {}) {
    std::string text = test::EntitiesHead();
    char buf[64];
    const auto at = [&](int i, int j, int axis) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
        const double v = axis == 0   ? (3 + std::cos(b)) * std::cos(a)
                         : axis == 1 ? (3 + std::cos(b)) * std::sin(a)
                                     : std::sin(b);
        std::snprintf(buf, sizeof buf, "%.6g", v);
        return std::string(buf);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            text += "0\r\n3DFACE\r\n8\r\n0\r\n";
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (int c = 0; c < 4; ++c)
                for (int axis = 0; axis < 3; ++axis)
                    text += std::to_string(10 * (axis + 1) + c) + "\r\n" +
                            at(corners[c][0] % n, corners[c][1] % m, axis) + "\r\n";
        }
    return text + after + test::EntitiesTail();
}

TEST(ReadThreads, TwoThreadsReadLikeOne) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const char* folder : {POLYVANE_SAMPLES_DIR, POLYVANE_FUZZ_DIR "/seeds/dxf_reader",
                               POLYVANE_FUZZ_DIR "/regressions/dxf_reader"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                texts.emplace_back(entry.path().filename().string(), FileText(entry.path()));
    const std::string tube = Tube(150, 90);
    texts.emplace_back("tube", tube);
    texts.emplace_back("tube, a bad group code near the end",
                       Tube(150, 90, "0\r\n3DFACE\r\n1O\r\nx\r\n"));
    texts.emplace_back("tube, an overflow near the end",
                       Tube(150, 90, "0\r\n3DFACE\r\n10\r\n1e39\r\n"));
    texts.emplace_back("tube, cut off", tube.substr(0, tube.size() * 2 / 3));
    texts.emplace_back(
        "tube after a layer named ENTITIES",
        test::Lines({"0", "SECTION", "2", "TABLES", "2", "ENTITIES", "0", "ENDSEC"}) + tube);
    for (const auto& [name, text] : texts) {
        SCOPED_TRACE(name);
        const TOutcome one = Read(text, TReadThreads::One);
        const TOutcome two = Read(text, TReadThreads::Two);
        EXPECT_EQ(one.Error, two.Error);
        EXPECT_EQ(one.Points.size(), two.Points.size());
        EXPECT_EQ(one.Corners.size(), two.Corners.size());
        EXPECT_TRUE(one == two);
    }
}

} // namespace
} // namespace pv
