// Opening things that are not readable DXF files: folders, FIFOs, devices, files without read
// permission, odd names. Each opening runs in a process of its own with a hang guard, so a
// FIFO that blocks the open fails the test instead of hanging it.
#include "dxf_text.h"
#include "isolated_run.h"
#include "read_outcome.h"

#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadOutcome;

/// A fresh folder that everyone may enter, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, which then holds
        // the real name.
        std::string pattern = (fs::temp_directory_path() / "polyvane-paths-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        // mkdtemp makes the folder with mode 0700. Without read and search rights for others, a
        // process running as kNobody would be stopped at the folder and never reach the file whose
        // permissions are being tested.
        fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void Write(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // anything opens the file.
    std::ofstream(file, std::ios::binary) << text;
}

struct PathCase {
    std::string Name;
    std::string Path;
    std::string Error; ///< exact message, "" for none
    std::uint64_t Faces = 0;
    bool WithoutRights = false; ///< open as a user other than the file's owner, without root
};

constexpr uid_t kNobody = 65534;

void RunCase(const PathCase& c) {
    SCOPED_TRACE(c.Name);
    const test::Isolated run = test::RunIsolated(
        [&]() -> std::string {
            // The ids change in the separate process, so the test program itself stays root. The
            // group goes first: once the user id is given up, the process may no longer change its
            // group. Tests not run as root own the file, and a mode without rights stops its owner
            // too.
            if (c.WithoutRights && ::geteuid() == 0 &&
                (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
                return "skip: cannot give up root";
            return test::ReadAndPrepare([&](Tentity& e) { e.LoadFromDxf(c.Path); },
                                        [] { return std::uint64_t{0}; })
                .Encode();
        },
        30);
    ASSERT_TRUE(run.Finished) << run.Failure;
    // A skipped case carries no encoded outcome, so it must leave before Decode. "skip: " is six
    // characters long, hence substr(6); the case passes with a note.
    if (run.Output.starts_with("skip: ")) {
        std::cout << "[  NOTE    ] " << c.Name << ": " << run.Output.substr(6) << "\n";
        return;
    }
    const ReadOutcome got = ReadOutcome::Decode(run.Output);
    EXPECT_EQ(got.Error, c.Error);
    EXPECT_EQ(got.Faces, c.Faces);
    EXPECT_EQ(got.PrepareError, "");
}

TEST(HostilePaths, OpeningFails) {
    TempFolder temp;
    const fs::path& t = temp.Path();
    const fs::path fifo = t / "pipe.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const fs::path locked = t / "locked.dxf";
    Write(locked, test::SquareFile());
    // The rights are taken away after writing, since an ordinary user could not open the file for
    // writing afterwards.
    fs::permissions(locked, fs::perms::none);
    const fs::path plain = t / "plain.dxf";
    Write(plain, test::SquareFile());
    // A link can be made before its target exists, which lets these two point at each other.
    fs::create_symlink(t / "loop-b", t / "loop-a");
    fs::create_symlink(t / "loop-a", t / "loop-b");

    // "File not found" is expected where the parent folder exists, "Invalid filename" where the
    // parent is missing or is itself a file. The I/O error numbers are Linux errno values, so they
    // hold for that platform.
    const std::vector<PathCase> cases = {
        {"a folder", t.string(), "File access denied"},
        {"a FIFO without a writer: the open must not block", fifo.string(), "File access denied"},
        {"an endless device", "/dev/zero", "File access denied"},
        {"a file without read permission", locked.string(), "File access denied", 0, true},
        {"a missing file", (t / "missing.dxf").string(), "File not found"},
        {"a missing folder", (t / "missing" / "model.dxf").string(), "Invalid filename"},
        {"a file used as a folder", (plain / "model.dxf").string(), "Invalid filename"},
        {"the empty name", "", "File not found"},
        {"a loop of symbolic links", (t / "loop-a").string(), "I/O error 40"},
        {"a name longer than the system allows", (t / std::string(300, 'n')).string(),
         "I/O error 36"},
    };
    for (const PathCase& c : cases)
        RunCase(c);
}

TEST(HostilePaths, NamesWithNewlinesAndNonAscii) {
    TempFolder temp;
    const fs::path folder = temp.Path() / "mod\xC3\xA8les\nnouveaux \xE2\x9C\x93";
    fs::create_directory(folder);
    const fs::path file = folder / "cube \xD0\xBA\xD1\x83\xD0\xB1\n.dxf";
    Write(file, test::SquareFile());
    // The square is one 3DFACE with four different corners, which is read as two triangles, hence
    // 2 faces.
    const std::vector<PathCase> cases = {
        {"an existing file", file.string(), "", 2},
        {"a missing file beside it", (folder / "\n").string(), "File not found"},
        {"a missing folder of such a name", (folder / "\xC3\xA9\n" / "a.dxf").string(),
         "Invalid filename"},
    };
    for (const PathCase& c : cases)
        RunCase(c);
}

} // namespace
} // namespace pv
