// Opening a model as the viewer does, with either reading, and the words the status bar
// gives for what was read.
#include "dxf/byte_source.h"
#include "mesh/mesh.h"
#include "model_files.h"
#include "viewer/mesh_summary.h"
#include "viewer/model_load.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pv {
namespace {

using test::kPolyfaceSquare;

// Opens files from disk and counts how often.
struct TCountingOpener {
    // Assigning the opener to OpenSource copies it; the shared count lets the test see the
    // openings made through the copy, and lets the const call operator add to it.
    std::shared_ptr<int> Openings = std::make_shared<int>(0);
    std::unique_ptr<ByteSource> operator()(const std::string& name) const {
        ++*Openings;
        return std::make_unique<FileSource>(name);
    }
};

TEST(LoadModel, ReadsAllMeshEntitiesWhenAsked) {
    const test::TempFolder folder;
    const std::string file = folder.Write("square.dxf", kPolyfaceSquare);
    Tentity entity;
    TOpenSettings settings;
    settings.AllMeshes = true;
    TReadReport report;
    LoadModel(entity, file, settings, nullptr, &report);
    EXPECT_TRUE(report.AllMeshes);
    // The one face record names four corners, which become two triangles sharing the four points.
    EXPECT_EQ(entity.Faces.size(), 2u);
    EXPECT_EQ(entity.Points.size(), 4u);
    EXPECT_EQ(report.Stats.Faces[static_cast<int>(TFaceSource::Polyface)], 2u);
    EXPECT_EQ(report.Stats.Skipped.at("3DSOLID"), 1u);
    EXPECT_FALSE(report.Other);
    // Prepared as every opening: normals (corners listed counter-clockwise from +z face -z,
    // as a 3DFACE's do), centred, placed in front of the eye.
    EXPECT_EQ(entity.Faces[0].Vertices[0].Normal, (TVec3{0, 0, -1}));
    // The square spans 0 to 1 in x, so centring takes its first corner from 0 to -0.5, which a
    // float holds exactly.
    EXPECT_EQ(entity.Points[0].x, -0.5f);
    EXPECT_EQ(entity.Position, (TVec3{0, 0, -10}));
}

TEST(LoadModel, CountsTheOtherReadingOnlyWhenTheFirstFindsNothing) {
    const test::TempFolder folder;
    const std::string polyface = folder.Write("square.dxf", kPolyfaceSquare);
    const std::string faces = folder.Write("face.dxf", test::DxfFile(test::DxfFace(0, 0, 2)));
    // The settings leave the reading at 3DFACEs, so the polyface file gives no face and the other
    // reading is counted; the 3DFACE file gives faces and needs no count.
    for (const auto& [file, expectOther] : {std::pair{polyface, true}, std::pair{faces, false}}) {
        SCOPED_TRACE(file);
        TCountingOpener opener;
        TOpenSettings settings;
        settings.OpenSource = opener;
        settings.CountOtherReading = true;
        TReadReport report;
        Tentity entity;
        LoadModel(entity, file, settings, nullptr, &report);
        EXPECT_EQ(report.Other.has_value(), expectOther);
        // Counting the other reading opens the source a second time; its result goes into the
        // report alone and the model stays empty.
        EXPECT_EQ(*opener.Openings, expectOther ? 2 : 1);
        if (expectOther) {
            EXPECT_TRUE(entity.Faces.empty());
            EXPECT_EQ(report.Other->Faces[static_cast<int>(TFaceSource::Polyface)], 2u);
        }
    }
}

TEST(MeshSummary, Texts) {
    TMeshStats stats;
    stats.Faces[static_cast<int>(TFaceSource::Polyface)] = 4000;
    stats.Faces[static_cast<int>(TFaceSource::Face3d)] = 1328;
    // A part of the 1,328 + 4,000 faces, not an addition to them.
    stats.ThroughInsert = 1000;
    stats.Skipped = {{"3DSOLID", 7}, {"LINE", 40}, {"edge record", 3}};
    const TSummaryText all = AllMeshesSummary(5328, 2700, stats);
    EXPECT_EQ(all.Short, "5,328 faces; skipped: LINE x40, 3DSOLID x7, ...");
    EXPECT_EQ(all.Whole,
              "5,328 faces and 2,700 points read: 1,328 from 3DFACE entities and 4,000 from "
              "polyface meshes; 1,000 of them through block placements. Skipped: LINE x40, "
              "3DSOLID x7 and edge record x3. 3DSOLID, BODY, REGION and SURFACE entities hold ACIS "
              "solid data, which a mesh viewer cannot show.");

    TMeshStats polyface;
    polyface.Faces[static_cast<int>(TFaceSource::Polyface)] = 2738;
    const auto hint = OtherReadingHint(polyface);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->Whole, "No 3DFACE read; 2,738 faces in polyface meshes: File > Read all mesh "
                           "entities");
    EXPECT_EQ(hint->Short, hint->Whole);
    // With two sources the hint gives their sum, 1,328 + 4,000, and no longer names one kind of
    // mesh.
    const auto mixed = OtherReadingHint(stats);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->Short, "No 3DFACE read; 5,328 faces in other entities: File > Read all mesh "
                            "entities");
    EXPECT_FALSE(OtherReadingHint(TMeshStats{}));

    EXPECT_EQ(Thousands(0), "0");
    EXPECT_EQ(Thousands(999), "999");
    EXPECT_EQ(Thousands(1000), "1,000");
    EXPECT_EQ(Thousands(12345678), "12,345,678");
    // The locale's mark, of one byte or of several.
    const struct {
        // A string and not a single character, since U+202F takes three bytes in UTF-8.
        const char* separator;
        std::uint64_t n;
        const char* text;
    } marks[] = {{".", 1999788, "1.999.788"},
                 {"\u202f", 12345, "12\u202f345"},
                 {"'", 100000, "100'000"},
                 {"", 1234, "1234"}};
    for (const auto& m : marks) {
        SetThousandsSeparator(m.separator);
        EXPECT_EQ(Thousands(m.n), m.text) << m.separator;
    }
    // The separator set above outlasts the loop, so the comma is put back for whatever formats
    // numbers next in this process.
    SetThousandsSeparator(",");
}

} // namespace
} // namespace pv

namespace pv {
namespace {

TEST(LoadModel, NamesABinaryFile) {
    // A binary DXF file of one 3DFACE: group codes of two bytes, reals of eight.
    const auto code = [](int c) { return std::string{static_cast<char>(c), '\0'}; };
    // The length is given because the signature ends in a zero byte, at which a plain C string
    // would be cut: 18 letters and spaces, CR, LF, 0x1A and 0 make 22. Each text value ends in a
    // zero byte too.
    std::string bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + code(0) + "SECTION" +
                        '\0' + code(2) + "ENTITIES" + '\0' + code(0) + "3DFACE" + '\0';
    // Three corners, (0, 0, 0), (1, 0, 0) and (1, 1, 0): codes 11, 12 and 22 are the ones set to
    // 1. The fourth corner is left out, so the reading of all mesh entities builds one triangle,
    // not the two of a quadrilateral.
    for (const int c : {10, 20, 30, 11, 21, 31, 12, 22, 32}) {
        const double v = c == 11 || c == 12 || c == 22 ? 1 : 0;
        bytes += code(c);
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    bytes += code(0) + "ENDSEC" + '\0';
    const test::TempFolder folder;
    const std::string file = folder.Write("binary.dxf", bytes);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all meshes" : "3DFACEs");
        TCountingOpener opener;
        TOpenSettings settings;
        settings.OpenSource = opener;
        settings.AllMeshes = all;
        settings.CountOtherReading = true;
        TReadReport report;
        Tentity entity;
        LoadModel(entity, file, settings, nullptr, &report);
        EXPECT_TRUE(report.Binary);
        EXPECT_EQ(entity.Faces.size(), all ? 1u : 0u);
        EXPECT_FALSE(report.Other); // the hint names the binary file, not a count
        // Even with no face built and the count asked for, a binary file is not opened again,
        // unlike the polyface text above.
        EXPECT_EQ(*opener.Openings, 1);
    }
    EXPECT_EQ(BinaryFileHint(),
              "Binary DXF file: its meshes are read with File > Read all mesh entities");
}

TEST(LoadModel, TellsWhetherTheFileHasAnEntitiesLine) {
    const test::TempFolder folder;
    // What counts is the line naming the section, not what the section holds: a HEADER section
    // alone gives false, an ENTITIES section with nothing in it gives true.
    for (const auto& [text, found] :
         {std::pair{std::string("0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"),
                    false},
          std::pair{test::DxfFile(""), true}, std::pair{kPolyfaceSquare, true}}) {
        TReadReport report;
        Tentity entity;
        LoadModel(entity, folder.Write("model.dxf", text), {}, nullptr, &report);
        EXPECT_EQ(report.EntitiesFound, found) << text;
    }
}

} // namespace
} // namespace pv

namespace pv {
namespace {

TEST(LoadModel, AStopAskedForEndsTheOpeningInEachStep) {
    const test::TempFolder folder;
    const std::string file = folder.Write("face.dxf", test::DxfFile(test::DxfFace(0, 0, 2)));
    TReadProgress progress;
    progress.CancelRequested = true;
    TOpenSettings settings;
    settings.Progress = &progress;
    Tentity entity;
    EXPECT_THROW(LoadModel(entity, file, settings), TCancelled);
    EXPECT_TRUE(entity.Faces.empty());

    // Read, then asked to stop: normals and centring stop before they change anything.
    LoadModel(entity, file);
    const float x = entity.Points[0].x;
    // A value no unit normal can have, so finding it again below shows that the stopped step wrote
    // nothing here.
    entity.Faces[0].Vertices[0].Normal = {9, 9, 9};
    // The request is still set; the steps are called directly because LoadModel, given this
    // progress, would already stop while reading.
    EXPECT_THROW(entity.ComputeNormals(&progress), TCancelled);
    EXPECT_THROW(entity.CentreOnOrigin(&progress), TCancelled);
    EXPECT_EQ(entity.Faces[0].Vertices[0].Normal, (TVec3{9, 9, 9}));
    EXPECT_EQ(entity.Points[0].x, x);
}

} // namespace
} // namespace pv
