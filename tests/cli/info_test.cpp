#include "base/errors.h"
#include "viewer/info.h"
#include "viewer/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <system_error>
#include <unistd.h>

namespace pv {
namespace {

class TempFile {
public:
    explicit TempFile(const std::string& text) {
        char name[] = "/tmp/polyvane-info-XXXXXX";
        const int fd = mkstemp(name);
        path_ = name;
        close(fd);
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

const char* kSquare = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n3DFACE\r\n"
                      "10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n11\r\n2\r\n21\r\n0\r\n31\r\n0\r\n"
                      "12\r\n2\r\n22\r\n2\r\n32\r\n0\r\n13\r\n0\r\n23\r\n2\r\n33\r\n0\r\n"
                      "0\r\nENDSEC\r\n0\r\nEOF\r\n";

TEST(ModelInfo, DescribesACentredModel) {
    TempFile file(kSquare);
    const ModelInfo info = LoadModelInfo(file.path());
    EXPECT_FALSE(info.Error);
    EXPECT_EQ(info.Faces, 2u);
    EXPECT_EQ(info.Points, 4u);
    ASSERT_TRUE(info.BoxMin && info.BoxMax);
    EXPECT_EQ(*info.BoxMin, (TVec3{-1, -1, 0}));
    EXPECT_EQ(*info.BoxMax, (TVec3{1, 1, 0}));

    // Faces (0,2),(2,2),(2,0) and (0,2),(2,0),(0,0), centred, then the two face normals.
    const float values[] = {-1, 1,  0, 1,  1,  0, 1, -1, 0,  -1, 1, 0,
                            1,  -1, 0, -1, -1, 0, 0, 0,  -1, 0,  0, -1};
    Sha256 expected;
    expected.Update(values, sizeof values); // this machine is little-endian
    EXPECT_EQ(info.Digest, expected.HexDigest());
    // The value itself, as any SHA-256 of those bytes gives it: a digest once published must
    // not change.
    EXPECT_EQ(info.Digest, "dfc6e457a9163a7f851e036fde52a6e585f6a46bbb040b1c46fa7b45769812c7");
}

TEST(ModelInfo, ReportsTheStateAtAnError) {
    // The second 3DFACE overflows: the first is built and nothing is centred.
    TempFile file(std::string(kSquare).replace(std::string(kSquare).find("0\r\nENDSEC"), 0,
                                               "0\r\n3DFACE\r\n10\r\n4e38\r\n"));
    const ModelInfo info = LoadModelInfo(file.path());
    ASSERT_TRUE(info.Error);
    EXPECT_EQ(*info.Error, "Floating point overflow");
    EXPECT_EQ(info.Faces, 2u);
    EXPECT_EQ(*info.BoxMin, (TVec3{0, 0, 0}));
    EXPECT_EQ(*info.BoxMax, (TVec3{2, 2, 0}));
}

TEST(ModelInfo, JsonOfAMissingFile) {
    const ModelInfo info = LoadModelInfo("/nonexistent-folder/\"x\".dxf");
    const std::string start =
        "{\"file\": \"/nonexistent-folder/\\\"x\\\".dxf\", \"faces\": 0, \"points\": 0, "
        "\"bbox_min\": null, \"bbox_max\": null, \"digest\": "
        "\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\", ";
    EXPECT_EQ(InfoJson(info).substr(0, start.size()), start);
    EXPECT_NE(InfoJson(info).find("\"error\": \"Invalid filename\""), std::string::npos);
}

TEST(ModelInfo, TheReadingOfAllMeshEntitiesTellsWhereFacesCameFrom) {
    // The square as a polyface mesh, and a 3DSOLID.
    TempFile file("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOLYLINE\r\n70\r\n64\r\n"
                  "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n0\r\n70\r\n192\r\n"
                  "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n0\r\n70\r\n192\r\n"
                  "0\r\nVERTEX\r\n10\r\n2\r\n20\r\n2\r\n70\r\n192\r\n"
                  "0\r\nVERTEX\r\n10\r\n0\r\n20\r\n2\r\n70\r\n192\r\n"
                  "0\r\nVERTEX\r\n70\r\n128\r\n71\r\n1\r\n72\r\n2\r\n73\r\n3\r\n74\r\n4\r\n"
                  "0\r\nSEQEND\r\n0\r\n3DSOLID\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
    const std::string all = InfoJson(LoadModelInfo(file.path(), true));
    EXPECT_NE(all.find("\"faces\": 2, \"points\": 4, "), std::string::npos) << all;
    EXPECT_NE(all.find("\"error\": null, \"reading\": \"all\", \"faces_from\": {\"3DFACE\": 0, "
                       "\"polyface\": 2, \"polygon mesh\": 0, \"MESH\": 0, \"through INSERT\": 0}, "
                       "\"skipped\": {\"3DSOLID\": 1}, \"read_seconds\": "),
              std::string::npos)
        << all;
    const std::string faces = InfoJson(LoadModelInfo(file.path()));
    EXPECT_NE(faces.find("\"faces\": 0, "), std::string::npos) << faces;
    // "reading" only where the reading of all mesh entities was asked for.
    EXPECT_NE(faces.find("\"error\": null, \"read_seconds\": "), std::string::npos) << faces;
}

// A binary file: the 3DFACE reading gives nothing, no error and a note naming the reading
// that reads it; that reading reads it and has nothing to remark.
TEST(ModelInfo, ABinaryFileGetsANote) {
    const auto code = [](int c) { return std::string{static_cast<char>(c), '\0'}; };
    const auto text = [](const char* s) { return std::string(s) + '\0'; };
    TempFile file(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + code(0) + text("SECTION") +
                  code(2) + text("ENTITIES") + code(0) + text("ENDSEC") + code(0) + text("EOF"));
    const std::string faces = InfoJson(LoadModelInfo(file.path()));
    EXPECT_NE(faces.find("\"error\": null, \"note\": \"Binary DXF file: its meshes are read "
                         "with File > Read all mesh entities\", "),
              std::string::npos)
        << faces;
    const std::string all = InfoJson(LoadModelInfo(file.path(), true));
    EXPECT_EQ(all.find("note"), std::string::npos) << all;
    EXPECT_NE(all.find("\"error\": null, \"reading\": \"all\""), std::string::npos) << all;
}

// With the drawing's colours: the layers that hold faces, the table's first in its order with
// its spelling, then the others by name; their colours by the default background's rule
// (index 7 black); whether the table has them on; and the number of face colours. Both
// readings give the same.
TEST(ModelInfo, TheDrawingsLayersAndColours) {
    const std::string face = "10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n"
                             "12\r\n0\r\n22\r\n1\r\n32\r\n0\r\n13\r\n0\r\n23\r\n1\r\n33\r\n0\r\n";
    TempFile file("0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n"
                  "0\r\nLAYER\r\n2\r\n0\r\n62\r\n7\r\n"
                  "0\r\nLAYER\r\n2\r\nUnused\r\n62\r\n1\r\n"
                  "0\r\nLAYER\r\n2\r\nWall\r\n62\r\n-3\r\n"
                  "0\r\nENDTAB\r\n0\r\nENDSEC\r\n"
                  "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                  "0\r\n3DFACE\r\n8\r\nzeta\r\n" +
                  face + "0\r\n3DFACE\r\n8\r\nWALL\r\n" + face +
                  "0\r\n3DFACE\r\n8\r\nalpha\r\n420\r\n16711680\r\n" + face +
                  "0\r\n3DFACE\r\n8\r\nwall\r\n" + face + "0\r\nENDSEC\r\n0\r\nEOF\r\n");
    const std::string layers =
        "\"layers\": [{\"name\": \"Wall\", \"faces\": 2, \"colour\": [0, 255, 0], \"on\": false}, "
        "{\"name\": \"alpha\", \"faces\": 1, \"colour\": [0, 0, 0], \"on\": true}, "
        "{\"name\": \"zeta\", \"faces\": 1, \"colour\": [0, 0, 0], \"on\": true}], "
        "\"colours\": 3, ";
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all mesh entities" : "3DFACEs");
        TOpenSettings settings;
        settings.AllMeshes = all;
        settings.DrawingColours = true;
        const std::string json = InfoJson(LoadModelInfo(file.path(), settings));
        EXPECT_NE(json.find(layers), std::string::npos) << json;
        settings.DrawingColours = false;
        const std::string off = InfoJson(LoadModelInfo(file.path(), settings));
        EXPECT_EQ(off.find("layers"), std::string::npos) << off;
    }
}

TEST(ModelInfo, JsonKeepsUtf8AndEscapesOtherBytes) {
    ModelInfo info;
    info.File = "caf\xc3\xa9\n\x01\xff.dxf";
    EXPECT_NE(InfoJson(info).find("\"file\": \"caf\xc3\xa9\\u000a\\u0001\\u00ff.dxf\""),
              std::string::npos);
}

struct FailureCase {
    const char* Name;
    std::function<void()> Fail;
    std::string Message;
};

// Any failure of an opening ends in the description, not in an exception: the reader's own,
// and those of the machine.
TEST(ModelInfo, EveryFailureIsReported) {
    const FailureCase cases[] = {
        {"the reader's", [] { throw InOutError(InOutError::Kind::AccessDenied, 13); },
         "File access denied"},
        {"an allocation", [] { throw std::bad_alloc(); }, "Out of memory"},
        {"a thread that cannot start",
         [] {
             throw std::system_error(
                 std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
         },
         "thread: Resource temporarily unavailable"},
        {"no std::exception", [] { throw 42; }, "Unknown error"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenSettings settings;
        settings.OpenSource = [&c](const std::string&) -> std::unique_ptr<ByteSource> {
            c.Fail();
            return nullptr;
        };
        ModelInfo info;
        ASSERT_NO_THROW(info = LoadModelInfo("model.dxf", settings));
        EXPECT_EQ(info.Error, c.Message);
        EXPECT_EQ(info.Faces, 0u);
        EXPECT_NE(InfoJson(info).find("\"error\": \"" + c.Message + "\""), std::string::npos);
    }
}

} // namespace
} // namespace pv
