// ReadDxf, which fills an entity from a reader: what it tells of the file besides faces.
#include "binary_dxf.h"
#include "dxf/byte_source.h"
#include "mesh/dxf_load.h"
#include "snippets.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

using namespace test;

TEST(EntityReading, ABinaryFileIsReadByTheAllMeshReadingAndNamedByBoth) {
    const std::string text = File("", Face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}));
    for (const bool binary : {false, true})
        for (const bool all : {false, true})
            for (const TReadThreads threads : {TReadThreads::One, TReadThreads::Two}) {
                SCOPED_TRACE(std::string(binary ? "binary" : "text") +
                             (all ? ", all meshes" : ", 3DFACEs") +
                             (threads == TReadThreads::Two ? ", two threads" : ""));
                const std::string bytes = binary ? BinaryDxf(text) : text;
                MemorySource source(bytes);
                Tentity e;
                TMeshStats stats;
                bool found = !binary, isBinary = !binary;
                TDxfReadOptions options;
                options.Threads = threads;
                options.AllMeshes = all;
                options.Stats = &stats;
                options.EntitiesFound = &found;
                options.Binary = &isBinary;
                ReadDxf(e, source, options);
                EXPECT_EQ(isBinary, binary);
                EXPECT_EQ(e.Faces.size(), binary && !all ? 0u : 1u);
                if (all) {
                    EXPECT_EQ(stats.Binary, binary);
                } else {
                    EXPECT_EQ(found, !binary);
                }
            }
}

} // namespace
} // namespace pv
