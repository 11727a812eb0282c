// LoadFromDxf on real files: what a file reads as, and the I/O errors of opening one.
#include "base/errors.h"
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Writes small DXF texts and special file-system objects into a temporary folder, loads them by
// path into an entity, and compares the resulting faces, points or error message with fixed
// expectations. The fixture supplies the folder, the file writer, a prefilled entity and the error
// text, and deletes the folder after the test. Corner lists such as this one pass through the text
// builders to become file bytes, so a test controls exactly what the loader reads.
const TVec3 kSquare[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

/// A fresh folder for one test, removed with everything in it afterwards.
class LoadFromDxfTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pv-load-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in the buffer itself, so the template has to
        // be a writable string and dir_ takes its value after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. An earlier file of the same name is replaced.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    /// An entity that already holds a face, to see that a failed load empties it.
    static void Prefill(Tentity& e) {
        tface& f = e.NewFace();
        f.AddVertex(0, 0, 0, 0, 0, 1);
        f.AddVertex(5, 0, 0, 0, 0, 1);
        f.AddVertex(0, 5, 0, 0, 0, 1);
    }
    /// The message of the InOutError that loading `path` raises, or "" for none.
    static std::string LoadError(Tentity& e, const std::string& path) {
        try {
            e.LoadFromDxf(path);
        } catch (const InOutError& x) {
            return x.what();
        }
        return "";
    }

    fs::path dir_;
};

std::string SquareFile() {
    return test::EntitiesHead() + test::Face3d(kSquare) + test::EntitiesTail();
}

// The count includes the descriptor that the directory walk itself holds, which cancels out when
// two counts are compared.
int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

TEST_F(LoadFromDxfTest, ReadsAFileAsTheSameTextInMemory) {
    const std::string path = Write("square model.dxf", SquareFile());
    Tentity e;
    Prefill(e);
    e.LoadFromDxf(path);
    // With the file's corners numbered 0 to 3, the quadrilateral becomes triangles 3, 2, 1 and 3,
    // 1, 0. Their six vertices share four points, and finding exactly these two faces shows that
    // the prefilled one is gone.
    const std::vector<test::Corners> faces = {{{0, 1, 0}, {1, 1, 0}, {1, 0, 0}},
                                              {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}};
    EXPECT_EQ(test::FacePositions(e), faces);
    EXPECT_EQ(e.Points.size(), 4u);
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i)
            EXPECT_EQ(f.Vertices[i].Normal, (TVec3{0, 0, 1}));
    test::ExpectMeshLinksHold(e);
}

TEST_F(LoadFromDxfTest, ReadsAnLfOnlyFileBiggerThanAnyBuffer) {
    std::string body;
    const int n = 3000;
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i);
        const TVec3 c[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
        body += test::Face3d(c, "\n");
    }
    const std::string path =
        Write("strip.dxf", test::EntitiesHead("\n") + body + test::EntitiesTail("\n"));
    // A 3DFACE takes at least 73 bytes here: 13 for its head and 5 for each of 12 coordinate
    // pairs. 3000 of them make at least 219,000.
    ASSERT_GT(fs::file_size(path), 200'000u);
    Tentity e;
    e.LoadFromDxf(path);
    EXPECT_EQ(e.Faces.size(), static_cast<std::size_t>(2 * n));
    EXPECT_EQ(e.Points.size(), static_cast<std::size_t>(2 * (n + 1)));
}

struct OpenCase {
    const char* name;
    std::string relative; ///< the path below the test folder
    const char* message;
};

TEST_F(LoadFromDxfTest, OpeningFailuresLeaveTheEntityEmpty) {
    Write("plain.dxf", SquareFile());
    fs::create_directory(dir_ / "folder.dxf");
    // A link may be made before its target exists, which lets the two links point at each other.
    fs::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
    fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
    const std::vector<OpenCase> cases = {
        {"missing file in an existing folder", "missing.dxf", "File not found"},
        {"missing folder on the path", "no-such-folder/model.dxf", "Invalid filename"},
        {"a regular file used as a folder", "plain.dxf/model.dxf", "Invalid filename"},
        {"a folder", "folder.dxf", "File access denied"},
        {"a symbolic link loop", "loop-a", "I/O error 40"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        Prefill(e);
        EXPECT_EQ(LoadError(e, (dir_ / c.relative).string()), c.message);
        EXPECT_TRUE(e.Faces.empty());
        EXPECT_TRUE(e.Points.empty());
        // Prefill put a point at the origin, so a lookup that kept old points would find it here
        // even with both lists empty.
        EXPECT_EQ(e.FindPoint(0, 0, 0), nullptr);
    }
}

TEST_F(LoadFromDxfTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const std::string path = (dir_ / "pipe.dxf").string();
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the load runs on its
    // own thread, where the wait can be bounded.
    auto result = std::async(std::launch::async, [&] {
        Tentity e;
        return LoadError(e, path);
    });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let a blocked open return, so the test can end.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
        ADD_FAILURE() << "opening a FIFO waits for a writer";
    }
    EXPECT_EQ(result.get(), "File access denied");
}

TEST_F(LoadFromDxfTest, TooManyOpenFiles) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime opens descriptors of its own for its checks";
#endif
    const std::string path = Write("plain.dxf", SquareFile());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor number becomes the limit, so no further file can be opened.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit low = saved;
    // If dup returned 5, numbers 0 to 4 are taken and a limit of 5 allows no others. The hard
    // limit stays as it was, so the soft one can be raised again.
    low.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    Tentity e;
    const std::string message = LoadError(e, path);
    // The limit goes back up before the result is checked, because TearDown has to open the folder
    // to delete it.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(message, "Too many open files");
    EXPECT_TRUE(e.Faces.empty());
}

TEST_F(LoadFromDxfTest, ErrorsWhileReadingKeepTheFacesBuiltAndCloseTheFile) {
    const std::string square = test::Face3d(kSquare);
    struct ReadFailure {
        const char* name;
        std::string bytes;
        const char* message;
        std::size_t faces;
    };
    // The square counts as two faces. In the second case 4e38 is beyond the largest float, about
    // 3.4e38, and the error comes before the second 3DFACE adds a face.
    const std::vector<ReadFailure> cases = {
        {"a blank line at the end, no ENDSEC",
         test::EntitiesHead() + square + test::Lines({"0", "EOF", ""}),
         "'' is not a valid integer value", 2},
        {"an overflowing corner in the second 3DFACE",
         test::EntitiesHead() + square + test::Lines({"0", "3DFACE", "10", "4e38"}),
         "Floating point overflow", 2},
        {"ENTITIES as the last line", test::EntitiesHead(), "'' is not a valid integer value", 0},
    };
    const int before = OpenDescriptors();
    for (const ReadFailure& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("bad.dxf", c.bytes);
        Tentity e;
        try {
            e.LoadFromDxf(path);
            ADD_FAILURE() << "no error";
        } catch (const PvError& x) {
            EXPECT_STREQ(x.what(), c.message);
        }
        EXPECT_EQ(e.Faces.size(), c.faces);
        test::ExpectMeshLinksHold(e);
    }
    // Loads that succeed or fail to open keep nothing open either.
    Tentity e;
    e.LoadFromDxf(Write("good.dxf", SquareFile()));
    LoadError(e, (dir_ / "missing.dxf").string());
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
} // namespace pv
