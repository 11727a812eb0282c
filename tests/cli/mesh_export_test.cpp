// Mesh files as ExportMesh writes them, byte for byte on small models; the drawing's
// coordinates restored from the centred model; and files that cannot be written.
#include "base/errors.h"
#include "viewer/mesh_export.h"
#include "viewer/model_load.h"
#include "viewer/replacing_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Exports small models into a temporary folder, reads the files back and compares them with bytes
// or values written out in the tests. Folder gives an export test a directory of its own and
// removes it at the end, and its Names show whether anything was left beside the target. Square
// pairs a centred entity with options whose Centre moves it back, and tests change the format, the
// faces kept, the colours or a point before calling ExportMesh. Binary output is decoded at fixed
// offsets through U32 and F32.
class Folder {
public:
    Folder() {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable string and
        // is kept as the path only after the call.
        std::string name = (fs::temp_directory_path() / "polyvane-export-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = name;
    }
    ~Folder() {
        // The overload taking an error code does not throw for a failed removal; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, or while the other object still uses
    // it.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    /// The names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no particular order, so they are sorted before
        // tests compare them with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a missing export shows up as a failed
// comparison and not as an exception.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian values of a binary file.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // Goes from the highest byte down, so the bytes 04 00 00 00 give 4. The cast to unsigned char
    // keeps a byte such as 0x80 from being sign-extended over the bits above it, and at() throws
    // if the file is too short.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    return v;
}
float F32(const std::string& bytes, std::size_t at) {
    return std::bit_cast<float>(U32(bytes, at));
}

// Gives every corner the same normal. Coordinates go in as they stand: drawing coordinates before
// the entity is centred, centred ones afterwards.
void AddFace(Tentity& e, std::initializer_list<TVec3> corners, TVec3 n = {0, 0, 1}) {
    tface& f = e.NewFace();
    for (const TVec3& c : corners)
        f.AddVertex(c.x, c.y, c.z, n.x, n.y, n.z);
}

// A unit square far from the origin, at z = 5, as two triangles, centred as an opening
// centres it: its points are at +-0.5 and the centre is (1000.5, 2000.5, 5).
struct Square {
    Tentity Entity;
    TExportOptions Options;
    Square() {
        AddFace(Entity, {{1000, 2000, 5}, {1001, 2000, 5}, {1001, 2001, 5}});
        AddFace(Entity, {{1000, 2000, 5}, {1001, 2001, 5}, {1000, 2001, 5}});
        // Has to follow both faces, since the centre is taken from the points present. The
        // returned value is what an export adds back: 1000 is held as -0.5, and -0.5 + 1000.5 is
        // 1000 again.
        Options.Centre = Entity.CentreOnOrigin();
    }
};

TEST(ExportMesh, ObjHasTheSharedPointsANormalAndAFacePerFace) {
    const Folder folder;
    Square square;
    EXPECT_EQ(square.Options.Centre, (TVec3{1000.5f, 2000.5f, 5}));
    square.Options.Format = TMeshFormat::Obj;
    const TExportCounts counts = ExportMesh(square.Entity, folder / "square.obj", square.Options);
    EXPECT_EQ(counts.Faces, 2u);
    EXPECT_EQ(counts.Points, 4u);
    // The two corners that the triangles share are written once, while equal normals are repeated,
    // one per face. Indices count from 1 as point//normal, so the second triangle is points 1, 3
    // and 4 with normal 2.
    EXPECT_EQ(ReadAll(folder / "square.obj"), "# Written by Polyvane 1.3\n"
                                              "v 1000 2000 5\n"
                                              "v 1001 2000 5\n"
                                              "v 1001 2001 5\n"
                                              "v 1000 2001 5\n"
                                              "vn 0 0 1\n"
                                              "vn 0 0 1\n"
                                              "f 1//1 2//1 3//1\n"
                                              "f 1//2 3//2 4//2\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"square.obj"}) << "no file left beside";
}

TEST(ExportMesh, StlHasAFacetPerTriangle) {
    const Folder folder;
    Square square;
    // Added after the centring, so these are centred coordinates: (0.5, 0.5, 0) must come out as
    // (1001, 2001, 5).
    AddFace(square.Entity, {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}},
            {0, 0, -1});
    // Format is left at its default, which the checks below require to be binary STL.
    const TExportCounts counts = ExportMesh(square.Entity, folder / "square.stl", square.Options);
    EXPECT_EQ(counts.Faces, 4u) << "two triangles, then a fan of two for the four corners";
    const std::string stl = ReadAll(folder / "square.stl");
    // 80 bytes of header and 4 of count, then 50 per facet: twelve floats and two more bytes.
    // Asserted, because the reads below rely on these offsets.
    ASSERT_EQ(stl.size(), 84u + 4 * 50);
    EXPECT_NE(stl.substr(0, 5), "solid") << "a text STL file would begin so";
    EXPECT_EQ(U32(stl, 80), 4u);
    // The four-cornered face is split as a fan from its first corner, giving corners 0, 1, 2 and
    // then 0, 2, 3, both with the face's normal.
    const float expected[4][12] = {
        {0, 0, 1, 1000, 2000, 5, 1001, 2000, 5, 1001, 2001, 5},
        {0, 0, 1, 1000, 2000, 5, 1001, 2001, 5, 1000, 2001, 5},
        {0, 0, -1, 1001, 2001, 5, 1000, 2001, 5, 1000, 2000, 5},
        {0, 0, -1, 1001, 2001, 5, 1000, 2000, 5, 1001, 2000, 5},
    };
    for (std::size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE("facet " + std::to_string(f));
        for (std::size_t k = 0; k < 12; ++k)
            EXPECT_EQ(F32(stl, 84 + 50 * f + 4 * k), expected[f][k]) << "value " << k;
        EXPECT_EQ(stl.substr(84 + 50 * f + 48, 2), std::string(2, '\0'));
    }
}

TEST(ExportMesh, PlyHasPointsAndIndexListsAndColoursWhenAsked) {
    const Folder folder;
    Square square;
    square.Options.Format = TMeshFormat::Ply;
    for (const bool colours : {false, true}) {
        SCOPED_TRACE(colours ? "with colours" : "without colours");
        // The colour is set in both rounds, so the round without colours also shows that a
        // coloured point adds nothing to the file unless PointColours is on.
        square.Entity.Points[3].SetColour(1, 2, 3);
        square.Options.PointColours = colours;
        ExportMesh(square.Entity, folder / "square.ply", square.Options);
        const std::string ply = ReadAll(folder / "square.ply");
        const std::string header =
            std::string(
                "ply\nformat binary_little_endian 1.0\ncomment Written by Polyvane 1.3\n"
                "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n") +
            (colours ? "property uchar red\nproperty uchar green\nproperty uchar blue\n" : "") +
            "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
        ASSERT_EQ(ply.substr(0, header.size()), header);
        // Three floats take 12 bytes, and three colour bytes make it 15. A face takes 13: one
        // count byte and three 4-byte indices. After the header that makes 74 bytes without
        // colours and 86 with them.
        const std::size_t point = colours ? 15 : 12;
        ASSERT_EQ(ply.size(), header.size() + 4 * point + 2 * 13);
        const float xy[4][2] = {{1000, 2000}, {1001, 2000}, {1001, 2001}, {1000, 2001}};
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t at = header.size() + i * point;
            EXPECT_EQ(F32(ply, at), xy[i][0]);
            EXPECT_EQ(F32(ply, at + 4), xy[i][1]);
            EXPECT_EQ(F32(ply, at + 8), 5.0f);
            if (colours) {
                // Only point 3 was given a colour; the others are expected as 128, 128, 128.
                EXPECT_EQ(ply.substr(at + 12, 3), i == 3 ? "\x01\x02\x03" : std::string(3, '\x80'));
            }
        }
        // PLY indices count from 0, unlike those of the OBJ file.
        const std::uint32_t faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (std::size_t f = 0; f < 2; ++f) {
            const std::size_t at = header.size() + 4 * point + f * 13;
            EXPECT_EQ(ply[at], '\x03');
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(U32(ply, at + 1 + 4 * k), faces[f][k]);
        }
    }
}

TEST(ExportMesh, OnlyTheFacesKeptAndThePointsTheyUse) {
    const Folder folder;
    Square square;
    AddFace(square.Entity, {{7, 7, 7}, {8, 8, 8}}); // two corners: never written
    square.Options.Format = TMeshFormat::Obj;
    // Receives the face's index in the entity. It accepts the two-cornered face, index 2, so that
    // one must be dropped for its corner count alone.
    square.Options.Keep = [](std::size_t face) { return face != 0; };
    const TExportCounts counts = ExportMesh(square.Entity, folder / "part.obj", square.Options);
    EXPECT_EQ(counts.Faces, 1u);
    EXPECT_EQ(counts.Points, 3u);
    // The point (1001, 2000) belonged only to face 0 and disappears, so the remaining points are
    // renumbered: entity points 0, 2 and 3 become 1, 2 and 3.
    EXPECT_EQ(ReadAll(folder / "part.obj"), "# Written by Polyvane 1.3\n"
                                            "v 1000 2000 5\n"
                                            "v 1001 2001 5\n"
                                            "v 1000 2001 5\n"
                                            "vn 0 0 1\n"
                                            "f 1//1 2//1 3//1\n");
}

// A model around the origin whose centre is not quite there: the centring rounds some of its
// points, and the export, adding the centre back once, comes within one unit in the last
// place of what the file says (here -1000.0997 and 3.3 come back one unit off).
TEST(ExportMesh, GivesTheDrawingsCoordinatesWithinOneUnitInTheLastPlace) {
    const Folder folder;
    const char* const corners[4][3] = {{"1000.1", "-999.9", "3.3"},
                                       {"-1000.0997", "1000.2003", "-3.2999"},
                                       {"733.37", "12.34567", "0.001"},
                                       {"-0.1", "0.7", "1"}};
    std::string dxf = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n3DFACE\r\n";
    std::vector<std::array<float, 3>> wanted;
    for (int c = 0; c < 4; ++c) {
        std::array<float, 3> p{};
        for (int a = 0; a < 3; ++a) {
            const std::string text = corners[c][a];
            // The tens digit of the group code is the axis and the units digit the corner: y of
            // corner 2 is 10 * 2 + 2 = 22.
            dxf += std::to_string(10 * (a + 1) + c) + "\r\n" + text + "\r\n";
            // The reference is the float nearest to the decimal text, parsed apart from the loader
            // and never centred.
            std::from_chars(text.data(), text.data() + text.size(), p[a]);
        }
        wanted.push_back(p);
    }
    dxf += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadModel opens it.
    std::ofstream(folder / "model.dxf", std::ios::binary) << dxf;

    Tentity entity;
    LoadModel(entity, folder / "model.dxf");
    ASSERT_EQ(entity.Points.size(), 4u);
    TExportOptions options;
    options.Format = TMeshFormat::Obj;
    options.Centre = entity.Centre;
    ExportMesh(entity, folder / "model.obj", options);

    std::istringstream obj(ReadAll(folder / "model.obj"));
    std::vector<std::array<float, 3>> points;
    for (std::string line; std::getline(obj, line);) {
        // The space matters: it keeps the "vn" lines out.
        if (!line.starts_with("v ")) continue;
        std::array<float, 3> p{};
        const char* at = line.data() + 2;
        for (float& c : p)
            at = std::from_chars(at, line.data() + line.size(), c).ptr + 1;
        points.push_back(p);
    }
    ASSERT_EQ(points.size(), 4u);
    auto near = [](float got, float want) {
        return got == want || got == std::nextafter(want, FLT_MAX) ||
               got == std::nextafter(want, -FLT_MAX);
    };
    int inexact = 0;
    for (const auto& w : wanted) {
        // Points are searched for and not compared by position, so the test does not depend on
        // their order in the file.
        const auto match = std::find_if(points.begin(), points.end(), [&](const auto& p) {
            return near(p[0], w[0]) && near(p[1], w[1]) && near(p[2], w[2]);
        });
        EXPECT_NE(match, points.end()) << w[0] << " " << w[1] << " " << w[2];
        if (match != points.end() && *match != w) ++inexact;
    }
    // If every point came back exact, the tolerance above would pass without being exercised.
    EXPECT_EQ(inexact, 2) << "the case no longer shows the rounding it was made for";
}

TEST(ExportMesh, AFailureLeavesNoFile) {
    const Folder folder;
    Square square;
    // Caught by hand, because the message is checked as well as the type.
    try {
        ExportMesh(square.Entity, folder / "missing/square.stl", square.Options);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write '" + folder / "missing/square.stl" +
                                   "': No such file or directory");
    }
    // A point that the centre moves past the largest float.
    square.Entity.Points[0].x = FLT_MAX;
    // FLT_MAX + FLT_MAX is beyond float range. Point 0 belongs to both triangles, so each format
    // has to meet it.
    square.Options.Centre.x = FLT_MAX;
    for (const TMeshFormat format : {TMeshFormat::Stl, TMeshFormat::Obj, TMeshFormat::Ply}) {
        square.Options.Format = format;
        EXPECT_THROW(ExportMesh(square.Entity, folder / "square", square.Options), FloatOverflow);
    }
    // Neither a target nor a partly written file may remain after the four failures.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

TEST(ExportMesh, ReplacesAnOldFileOnlyWhenDone) {
    const Folder folder;
    Square square;
    std::ofstream(folder / "square.stl") << "old";
    square.Entity.Points[0].x = FLT_MAX;
    square.Options.Centre.x = FLT_MAX;
    EXPECT_THROW(ExportMesh(square.Entity, folder / "square.stl", square.Options), FloatOverflow);
    EXPECT_EQ(ReadAll(folder / "square.stl"), "old");
    // FLT_MAX + 0 is still a finite float, so the same entity can now be written and its 184 bytes
    // replace the old text.
    square.Options.Centre.x = 0;
    ExportMesh(square.Entity, folder / "square.stl", square.Options);
    EXPECT_EQ(ReadAll(folder / "square.stl").size(), 84u + 2 * 50);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"square.stl"});
}

TEST(ExportMesh, TheFormatComesFromTheSuffix) {
    // Letter case does not matter, only the last suffix counts, and a dot in a folder's name is no
    // suffix.
    const std::pair<const char*, std::optional<TMeshFormat>> cases[] = {
        {"a.stl", TMeshFormat::Stl}, {"A.STL", TMeshFormat::Stl},       {"b.Obj", TMeshFormat::Obj},
        {"c.ply", TMeshFormat::Ply}, {"dir.x/d.ply", TMeshFormat::Ply}, {"e", std::nullopt},
        {"f.stl.bak", std::nullopt}, {"g.dxf", std::nullopt},           {"dir.stl/h", std::nullopt},
    };
    for (const auto& [name, format] : cases)
        EXPECT_EQ(MeshFormatOf(name), format) << name;
}

} // namespace
} // namespace pv
