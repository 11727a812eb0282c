// View > "Simplify while moving" in the window: the switch, remembered; a large model drawn
// simplified while it moves, and whole again once the mouse rests, without further input.
#include "viewer_fixture.h"

#include "viewer/reduce_policy.h"
#include "viewer/reduced_frames.h"

#include <QAction>

#include <cmath>

namespace pv::test {
namespace {

class SimplifyTest : public ViewerFixture {
protected:
    /// A file of exactly the smallest number of faces that is simplified: a grid of squares,
    /// two faces each.
    std::string LargeFile() {
        std::string faces;
        const int side = static_cast<int>(std::ceil(std::sqrt(kReduceMinFaces / 2.0)));
        for (std::size_t i = 0; i < kReduceMinFaces / 2; ++i)
            faces += DxfFace(static_cast<double>(i % side), static_cast<double>(i / side), 0.8);
        return files.Write("large.dxf", DxfFile(faces));
    }

    QAction* Switch() const { return Find<QAction>("actionSimplifyWhileMoving"); }

    TempFolder files;
};

TEST_F(SimplifyTest, TheSwitchIsOnAtFirstAndRemembered) {
    Start();
    EXPECT_TRUE(Switch()->isChecked());
    EXPECT_TRUE(Form->Model().Frames.Policy.Enabled);
    Switch()->trigger();
    EXPECT_FALSE(Form->Model().Frames.Policy.Enabled);
    Start();
    EXPECT_FALSE(Switch()->isChecked());
    EXPECT_FALSE(Form->Model().Frames.Policy.Enabled);
}

// Moves of the mouse over a large model draw it simplified (the mode Always stands for a slow
// full frame); the full frame follows the rest by the window's own timer. With the switch off
// every frame is whole.
TEST_F(SimplifyTest, AMovingLargeModelIsSimplifiedAndDrawnWholeAtRest) {
    Start({LargeFile()});
    ASSERT_NE(Form->Model().Entity, nullptr);
    ASSERT_EQ(Form->Model().Entity->Faces.size(), kReduceMinFaces);
    Form->Model().Frames.Policy.Mode = TReduceMode::Always;
    ShowAndSettle();

    const std::size_t before = Form->Model().Frames.ReducedCount();
    QTest::mouseMove(&Form->View(), QPoint(40, 40));
    QTest::mouseMove(&Form->View(), QPoint(60, 50));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form->Model().Frames.ReducedCount() > before; }, kPatience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->Model().Frames.LastReduced(); }, kPatience))
        << "no full frame after the rest";

    Switch()->trigger();
    const std::size_t reduced = Form->Model().Frames.ReducedCount();
    QTest::mouseMove(&Form->View(), QPoint(80, 70));
    QTest::qWait(50);
    EXPECT_EQ(Form->Model().Frames.ReducedCount(), reduced);
    EXPECT_FALSE(Form->Model().Frames.LastReduced());
}

} // namespace
} // namespace pv::test
