// Replays every kept fuzz input (the seeds and each input that ever showed a fault) through
// the checks that the fuzz targets run.
#include "check/checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// Gathers the regular files directly inside the folders, without descending into subfolders. A
// .keep file is no input and is left out; a folder that does not exist makes directory_iterator
// throw, which fails the test.
std::vector<fs::path> FilesIn(std::initializer_list<fs::path> folders) {
    std::vector<fs::path> files;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename() != ".keep")
                files.push_back(entry.path());
    // Directory order is unspecified; sorting replays the files in the same order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// `check` gives an empty string for an input that passes; otherwise its text is printed beside the
// file's path.
void Replay(const std::vector<fs::path>& files,
            const std::function<std::string(std::string_view)>& check) {
    // An empty list would pass with nothing checked. The merged list is tested, so a single folder
    // may be empty.
    ASSERT_FALSE(files.empty());
    // A failed EXPECT_EQ lets the loop go on to the remaining files.
    for (const fs::path& file : files)
        EXPECT_EQ(check(Contents(file)), "") << file;
}

const fs::path kFuzz = POLYVANE_FUZZ_DIR;

TEST(FuzzRegressions, DxfReader) {
    Replay(FilesIn({kFuzz / "seeds/dxf_reader", kFuzz / "regressions/dxf_reader",
                    kFuzz / "../samples"}),
           [](std::string_view bytes) { return fuzz::CheckDxfReader(bytes); });
}

TEST(FuzzRegressions, MeshReader) {
    Replay(FilesIn({kFuzz / "seeds/mesh_reader", kFuzz / "regressions/mesh_reader",
                    kFuzz / "seeds/dxf_reader", kFuzz / "../samples"}),
           [](std::string_view bytes) { return fuzz::CheckMeshReader(bytes); });
}

TEST(FuzzRegressions, TextConvert) {
    Replay(FilesIn({kFuzz / "seeds/text_convert", kFuzz / "regressions/text_convert"}),
           [](std::string_view bytes) { return fuzz::CheckTextConvert(bytes); });
}

} // namespace
} // namespace pv
