// Finding the drawing executable from the path of polyvane: the install's libexec folder
// first, then beside it, and only files this process may run.
#include "app/drawing_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary folder laid out like an install, with bin made at once and the
// places for the drawing executable filled only by the tests that need them.
class DrawingProgram : public ::testing::Test {
protected:
    DrawingProgram() {
        std::string name = (fs::temp_directory_path() / "polyvane-places-XXXXXX").string();
        // mkdtemp replaces the X's within the string itself, so it needs the writable buffer, and
        // name holds the real folder only after the call.
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp");
        root_ = name;
        fs::create_directories(root_ / "bin");
    }
    ~DrawingProgram() override {
        // The error code overload keeps a failed removal from throwing out of the destructor,
        // which would end the test program.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A file at `path` (folders made), executable or not.
    static void MakeFile(const fs::path& path, bool executable) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is there when its
        // permissions are set.
        std::ofstream(path) << "#!/bin/sh\n";
        // Replaces the whole mode: 0750 for a file that may run, 0600 for one that may not.
        fs::permissions(path, executable ? fs::perms::owner_all | fs::perms::group_read |
                                               fs::perms::group_exec
                                         : fs::perms::owner_read | fs::perms::owner_write);
    }

    // Only the path is used; the tests never make a file here.
    fs::path Self() const { return root_ / "bin" / "polyvane"; }
    fs::path Installed() const {
        // Normalising works on the text alone, so the result can be compared as a string before
        // the folder exists.
        return (root_ / "bin" / kDrawingProgramFolder / kDrawingProgramName).lexically_normal();
    }
    fs::path Beside() const { return root_ / "bin" / kDrawingProgramName; }

    fs::path root_;
};

TEST_F(DrawingProgram, TheInstallFolderThenBesideIt) {
    EXPECT_EQ(DrawingProgramPlaces(Self().string()),
              (std::vector<std::string>{Installed().string(), Beside().string()}));
    // Outside the folder of polyvane, below its parent: where an install keeps it.
    EXPECT_EQ(Installed().parent_path().parent_path().parent_path(), root_);
}

// Covers both places being present, absent or not executable. A file that may not run is passed
// over, so an installed one without the permission gives way to the one beside.
TEST_F(DrawingProgram, FindsTheFirstThatRuns) {
    struct Case {
        const char* What;
        bool InstalledRuns, InstalledIsThere, BesideRuns, BesideIsThere;
        int Expected; // 0 none, 1 the installed one, 2 the one beside
    };
    const Case cases[] = {
        {"installed only", true, true, false, false, 1},
        {"beside only (a build tree)", false, false, true, true, 2},
        {"both", true, true, true, true, 1},
        {"installed not executable", false, true, true, true, 2},
        {"neither executable", false, true, false, true, 0},
        {"none", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears what the row before left behind; removing something that is not there is no
        // error.
        fs::remove_all(root_ / "libexec");
        fs::remove(Beside());
        if (c.InstalledIsThere) MakeFile(Installed(), c.InstalledRuns);
        if (c.BesideIsThere) MakeFile(Beside(), c.BesideRuns);
        if (c.Expected == 0) {
            try {
                FindDrawingProgram(Self().string());
                ADD_FAILURE() << "found one";
            } catch (const DrawingProgramError& e) {
                // The message names both places in the order they were searched.
                EXPECT_EQ(std::string(e.what()), "the viewer's executable is missing (looked for " +
                                                     Installed().string() + " and " +
                                                     Beside().string() +
                                                     "); --info and --export work without it");
            }
        } else {
            EXPECT_EQ(FindDrawingProgram(Self().string()),
                      (c.Expected == 1 ? Installed() : Beside()).string());
        }
    }
}

// A folder usually carries execute permission too, so that permission alone does not make a
// program.
TEST_F(DrawingProgram, AFolderOfThatNameIsNoProgram) {
    fs::create_directories(Beside());
    EXPECT_THROW(FindDrawingProgram(Self().string()), DrawingProgramError);
}

TEST(OwnExecutable, IsThisTest) {
    const std::string self = OwnExecutable();
    EXPECT_TRUE(fs::path(self).is_absolute());
    // On Linux this link leads to the running executable. equivalent compares the files
    // themselves, so a different spelling of the path does not matter.
    EXPECT_TRUE(fs::equivalent(self, "/proc/self/exe"));
}

} // namespace
} // namespace pv
