/*
 * Checks how the command line's arguments become one file name, and which paths count as an
 * existing regular file, using a temporary folder that holds a file, a folder and two links.
 */
#include "viewer/startup_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pv {
namespace {

TEST(StartupFileNameTest, JoinsTheArgumentsWithSingleBlanks) {
    EXPECT_EQ(StartupFileName({}), "");
    EXPECT_EQ(StartupFileName({"model.dxf"}), "model.dxf");
    EXPECT_EQ(StartupFileName({"my", "model.dxf"}), "my model.dxf");
    // Neither trimmed nor unquoted.
    EXPECT_EQ(StartupFileName({"\"quoted.dxf\""}), "\"quoted.dxf\"");
    EXPECT_EQ(StartupFileName({" lead", "trail "}), " lead trail ");
    // An empty argument still gets its blank on both sides, hence two blanks between a and b.
    EXPECT_EQ(StartupFileName({"a", "", "b"}), "a  b");
}

class IsExistingRegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("polyvane_startup_" + std::to_string(::getpid()));
        // Makes the parent too. The folder bears the ending .dxf, so the name alone cannot settle
        // the answer.
        std::filesystem::create_directories(dir_ / "folder.dxf");
        std::ofstream(dir_ / "model.dxf") << "0\r\nEOF\r\n";
        std::filesystem::create_symlink(dir_ / "model.dxf", dir_ / "link.dxf");
        // A link may be made to a target that does not exist.
        std::filesystem::create_symlink(dir_ / "missing.dxf", dir_ / "dangling.dxf");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

TEST_F(IsExistingRegularFileTest, OnlyRegularFilesCount) {
    EXPECT_TRUE(IsExistingRegularFile(Path("model.dxf")));
    // Links are followed: this one counts because its target is a regular file, while the dangling
    // one does not.
    EXPECT_TRUE(IsExistingRegularFile(Path("link.dxf")));
    EXPECT_FALSE(IsExistingRegularFile(Path("folder.dxf")));
    EXPECT_FALSE(IsExistingRegularFile(Path("missing.dxf")));
    EXPECT_FALSE(IsExistingRegularFile(Path("dangling.dxf")));
    EXPECT_FALSE(IsExistingRegularFile(""));
    // Named: GCC 12 at -O3 warns (-Wrestrict, wrongly) on "text" + a temporary string.
    const std::string model = Path("model.dxf");
    EXPECT_FALSE(IsExistingRegularFile("\"" + model + "\""));
}

} // namespace
} // namespace pv
