// The view's settings beyond the drawing itself: a picture of the view is the snapshot of the
// same settings, a reload keeps them, and the model information agrees with --info.
#include "inspect_fixture.h"

#include "viewer/info.h"
#include "viewer/snapshot.h"

#include <filesystem>

namespace pv::test {
namespace {

constexpr TRgb kBackground{51, 153, 204};

std::string Box() {
    return DxfQuads(BoxQuads({10, 20, 30}, {14, 22, 33})) + DxfFace(12, 25, 3);
}

using InspectWindowTest = InspectTest;

struct WindowCase {
    std::string Name;
    void (*Set)(TViewerModel&);
    void (*Options)(SnapshotOptions&);
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.Name;
}

class PictureAsSnapshotTest : public InspectTest,
                              public ::testing::WithParamInterface<WindowCase> {};

// Save picture and --snapshot with the same settings (view, fit, pan, projection, edges) give
// the same pixels; the snapshot's size is the view's, which the fit works for.
TEST_P(PictureAsSnapshotTest, SamePixels) {
    Open(Box());
    GetParam().Set(model);
    SnapshotOptions options;
    options.File = files.Path("model.dxf");
    options.Width = kViewWidth;
    options.Height = kViewHeight;
    GetParam().Options(options);
    // --pan adds to where the view and the fit put the model: here the window's pan.
    const TRgbImage picture = model.Picture(kViewWidth, kViewHeight);
    ASSERT_FALSE(Uniform(picture, kBackground));
    EXPECT_TRUE(SameFrame(RenderSnapshot(options), picture));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, PictureAsSnapshotTest,
    ::testing::Values(WindowCase{"FrontOrthographicWithEdges",
                                 [](TViewerModel& m) {
                                     m.SetOrthographic(true);
                                     m.SetStandardView(TStandardView::Front);
                                     m.SetSolidWithEdges();
                                 },
                                 [](SnapshotOptions& o) {
                                     o.View = TStandardView::Front;
                                     o.Orthographic = true;
                                     o.Edges = true;
                                 }},
                      WindowCase{"IsometricPanned",
                                 [](TViewerModel& m) {
                                     m.SetStandardView(TStandardView::Isometric);
                                     m.MouseMove(ssMiddle, 100, 100);
                                     m.MouseMove(ssMiddle, 150, 80);
                                 },
                                 [](SnapshotOptions& o) {
                                     o.View = TStandardView::Isometric;
                                     // 50 pixels right, 20 up, at 2 |z| tan 15 / 425 units a pixel.
                                     const float perPixel = static_cast<float>(
                                         2 * 10 * std::tan(15 * 3.14159265358979L / 180) /
                                         kViewHeight);
                                     o.Pan = std::array<float, 2>{50 * perPixel, 20 * perPixel};
                                 }},
                      WindowCase{"FitThenTurnedAndNearer",
                                 [](TViewerModel& m) {
                                     m.FitInView();
                                     m.Turn(TAxis::X, 20);
                                     m.MoveNearer(2);
                                     m.SetRenderMode(rmWireframe);
                                 },
                                 [](SnapshotOptions& o) {
                                     o.Fit = true;
                                     o.Rotation = TVec3{20, 0, 0};
                                     o.Z = -8;
                                     o.Mode = rmWireframe;
                                 }}),
    [](const auto& info) { return info.param.Name; });

// A model read again keeps the projection and the edges with the rest of the view, and an
// opening after it keeps the projection too (a setting of the window, not of a model).
TEST_F(InspectWindowTest, ReloadKeepsTheProjectionAndTheEdges) {
    Open(Box());
    model.SetOrthographic(true);
    model.SetSolidWithEdges();
    model.SetStandardView(TStandardView::Right);
    const TRgbImage before = Shot();
    auto fresh = std::make_unique<Tentity>();
    LoadModel(*fresh, files.Path("model.dxf"));
    ASSERT_TRUE(model.ReplaceEntity(std::move(fresh)));
    EXPECT_TRUE(model.Orthographic());
    EXPECT_TRUE(model.SolidWithEdges());
    EXPECT_TRUE(SameFrame(before, Shot()));

    model.Release();
    Open(Box(), true);
    EXPECT_FALSE(model.Scene->Perspective);
    EXPECT_FALSE(model.SolidWithEdges()); // an opening shows the solid picture
    model.SetRenderMode(rmSolid);
    EXPECT_FALSE(model.SolidWithEdges());
}

TEST_F(InspectWindowTest, InformationAgreesWithInfo) {
    EXPECT_FALSE(model.Information().HasModel);
    Open(Box());
    const TModelInformation shown = model.Information();
    const ModelInfo info = LoadModelInfo(files.Path("model.dxf"));
    ASSERT_TRUE(shown.HasModel);
    EXPECT_EQ(shown.File, files.Path("model.dxf"));
    EXPECT_EQ(shown.FileSize, std::filesystem::file_size(files.Path("model.dxf")));
    EXPECT_EQ(shown.Faces, info.Faces);
    EXPECT_EQ(shown.Points, info.Points);
    EXPECT_FALSE(shown.AllMeshes);
    // --info gives the box of the centred model; the dialog, the drawing's.
    ASSERT_TRUE(shown.Min && shown.Max && info.BoxMin && info.BoxMax);
    EXPECT_EQ(*shown.Min, (TDrawingPoint{10, 20, 0})); // the square at z 0
    EXPECT_EQ(*shown.Max, (TDrawingPoint{14, 26.5, 33}));
    EXPECT_EQ(shown.Max->X - shown.Min->X, info.BoxMax->x - info.BoxMin->x);
    EXPECT_EQ(shown.Max->Z - shown.Min->Z, info.BoxMax->z - info.BoxMin->z);
    EXPECT_GE(shown.ReadSeconds, 0);
    EXPECT_NE(ModelInformationText(shown).find("Faces: 14\nPoints: 12\n"), std::string::npos)
        << ModelInformationText(shown);

    // The reading of all mesh entities, with what it built and skipped.
    model.Release();
    TOpenSettings settings;
    settings.AllMeshes = true;
    model.Open(files.Write("square.dxf", kPolyfaceSquare), surface, kViewWidth, kViewHeight,
               settings);
    const TModelInformation all = model.Information();
    const ModelInfo allInfo = LoadModelInfo(files.Path("square.dxf"), true);
    EXPECT_TRUE(all.AllMeshes);
    EXPECT_EQ(all.Faces, allInfo.Faces);
    EXPECT_EQ(all.Stats.Faces[static_cast<int>(TFaceSource::Polyface)],
              allInfo.Stats.Faces[static_cast<int>(TFaceSource::Polyface)]);
    EXPECT_EQ(all.Stats.Skipped, allInfo.Stats.Skipped);
    EXPECT_NE(ModelInformationText(all).find("Skipped: 3DSOLID 1"), std::string::npos)
        << ModelInformationText(all);
}

} // namespace
} // namespace pv::test
