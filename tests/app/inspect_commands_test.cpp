// Looking closely in the window: the middle-button pan and the wheel at the cursor keep the
// point under the cursor there, the standard views and the projection from their keys, solid
// with edges, the coordinates under the cursor, measuring, the model information, the mesh
// export and the help of mouse and keys.
#include "viewer_fixture.h"

#include "app/help_window.h"
#include "app/information_dialog.h"
#include "viewer/standard_views.h"
#include "viewer/view_keys.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QWheelEvent>

#include <filesystem>
#include <optional>

namespace pv::test {
namespace {

/// The box of the pixels that are not the background, in view pixels.
std::optional<QRect> Silhouette(const QImage& image) {
    // The box starts inside out, so the first foreground pixel sets all four sides. As right
    // starts at -1 and x never does, a negative right after the loops means that no such pixel was
    // found.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // 51, 153, 204 is the background an opened model starts with; the tolerance of 6 keeps
            // slight rounding out of the box. After a change of the background colour this
            // function would take the whole view for the model.
            if (Near(image.pixel(x, y), 51, 153, 204, 6)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    // A picture of nothing but background has no box. The tests call value() on the result, so an
    // empty view ends them with an exception instead of comparing a made-up rectangle.
    if (right < 0) return std::nullopt;
    // A QRect made of two points includes both of them: pixels 10 to 19 give a width of 10, and no
    // 1 is to be added.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Every test here begins with square.dxf open and the keyboard in the view. Some tests call
// Start() again for a fresh window, so the helpers below reach through Form at each call instead
// of keeping pointers to the model or the view.
class InspectCommandsTest : public ViewerFixture {
protected:
    // A square 4 units across, flat in the drawing's XY plane at (10, 20, 0), seen face-on
    // in the view of an opening: all of it at the depth of the model's centre.
    void SetUp() override {
        Start();
        ShowAndSettle();
        Open(files.Write("square.dxf", DxfFile(DxfFace(10, 20, 4))));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may
        // dereference the entity without asking again.
        ASSERT_TRUE(Form->Model().HasManipulator());
        // The window has the keyboard, for the shortcuts.
        Form->activateWindow();
        // The window system hands over the focus some time after the request. Keys sent before
        // that could miss the shortcuts, so the wait lasts until the view itself is the focus
        // window, or fails after kPatience.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &View(); }, kPatience));
    }
    // Needs an open model: the entity is dereferenced without a check. Take the reference anew
    // after another opening, which replaces the entity.
    Tentity& Model() { return *Form->Model().Entity; }
    TGlWindow& View() { return Form->View(); }
    QPoint Centre() { return {View().width() / 2, View().height() / 2}; }

    // Turns the wheel at a point of the view. The angle is in Qt's eighths of a degree, where 120
    // is one notch of a common mouse; positive values bring the model nearer. sendEvent returns
    // when the event has been handled, so the caller can check the result at once.
    void Wheel(QPoint at, int angle) {
        QWheelEvent event(at, View().mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&View(), &event);
    }

    // Keeps square.dxf on the disk for the whole test, so that a test can open it a second time
    // after a new Start().
    TempFolder files;
};

TEST_F(InspectCommandsTest, MiddleDragMovesTheModelWithTheCursorAFrameEachMove) {
    for (bool orthographic : {false, true}) {
        Form->Model().ResetView();
        // The action toggles, so it is triggered only when the projection differs from the one
        // wanted. That makes the pass independent of what the projection was before.
        if (orthographic != Form->Model().Orthographic())
            Find<QAction>("actionOrthographic")->trigger();
        const QRect before = Silhouette(GrabView()).value();
        const QPoint start = Centre();
        QTest::mousePress(&View(), Qt::MiddleButton, {}, start);
        // Counted from after the press, so that a frame the press may cause does not add to the
        // three of the moves.
        const std::uint64_t frames = Frames();
        // The first move with the button held only anchors the drag. It still draws and counts as
        // a frame, which is why three moves give three frames but a pan of 60 - 1 = 59 pixels.
        QTest::mouseMove(&View(), start + QPoint(1, 0));
        QTest::mouseMove(&View(), start + QPoint(40, 25));
        QTest::mouseMove(&View(), start + QPoint(60, -30));
        EXPECT_EQ(Frames() - frames, 3u);
        EXPECT_EQ(Form->Model().FrameCount, 3);
        QTest::mouseRelease(&View(), Qt::MiddleButton, {}, start + QPoint(60, -30));
        const QRect after = Silhouette(GrabView()).value();
        // The cursor's move from the first move on: (59, -30).
        EXPECT_NEAR(after.center().x() - before.center().x(), 59, 1) << orthographic;
        EXPECT_NEAR(after.center().y() - before.center().y(), -30, 1) << orthographic;
        // Panning must leave the angles alone; a middle drag handled like a left one would show
        // here.
        EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    }
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(InspectCommandsTest, WheelKeepsThePointUnderTheCursorAndZHoldsIt) {
    for (bool orthographic : {false, true}) {
        Form->Model().ResetView();
        if (orthographic != Form->Model().Orthographic())
            Find<QAction>("actionOrthographic")->trigger();
        const QPoint at = Centre() + QPoint(30, -20); // on the square, off the centre
        // The move tells the model where the cursor is; PointUnderCursor has no argument and
        // answers for that place.
        QTest::mouseMove(&View(), at);
        const auto before = Form->Model().PointUnderCursor();
        ASSERT_TRUE(before.has_value());
        // Three notches in one event. The model starts at z = -10, so a z above that means it came
        // nearer.
        Wheel(at, 120 * 3);
        EXPECT_GT(Model().Position.z, -10.0f);
        // The same pixel again under the changed view, so that both readings differ only by the
        // zoom.
        QTest::mouseMove(&View(), at);
        const auto after = Form->Model().PointUnderCursor();
        ASSERT_TRUE(after.has_value());
        // Within a pixel's footprint: about 0.02 units at this distance.
        EXPECT_NEAR(after->Drawing.X, before->Drawing.X, 0.03) << orthographic;
        EXPECT_NEAR(after->Drawing.Y, before->Drawing.Y, 0.03) << orthographic;
    }
    const TVec3 position = Model().Position;
    // With the depth held, a notch must leave the whole position as it was: not only z, but also
    // the x and y that a zoom shifts to keep the point under the cursor.
    QTest::mouseClick(Find<QToolButton>("holdDepth"), Qt::LeftButton);
    Wheel(Centre() + QPoint(30, -20), 120);
    EXPECT_EQ(Model().Position, position);
    EXPECT_TRUE(Errors.Messages.empty());
}

// One key with its modifiers and the view it must give. The name becomes the end of the test's
// name, so it has to be unique and made of letters and digits.
struct ViewKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TStandardView view;
};

class StandardViewKeysTest : public InspectCommandsTest,
                             public ::testing::WithParamInterface<ViewKeyCase> {};

// Runs each key twice, plain and with the keypad modifier that Qt adds for keys of the number
// block, and then once more in a colour edit, where the digit belongs to the text.
TEST_P(StandardViewKeysTest, DigitFromTheMainRowOrTheKeypadButNotInAnEdit) {
    const ViewKeyCase& c = GetParam();
    // The expected angles come from StandardViewRotation itself. The test therefore checks which
    // view a key chooses, not whether the angles of that view are right.
    const TVec3 rotation = StandardViewRotation(c.view);
    for (Qt::KeyboardModifiers keypad :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
        // Back to the start for each pass; otherwise the keypad pass could succeed on the rotation
        // left by the first one.
        Form->Model().ResetView();
        QTest::mouseClick(Find<QToolButton>("holdRotZ"), Qt::LeftButton); // held: no matter
        QTest::keyClick(&View(), c.key, c.modifiers | keypad);
        // The second click lets the button up again, so that the next pass presses it anew and
        // does not release it.
        QTest::mouseClick(Find<QToolButton>("holdRotZ"), Qt::LeftButton);
        EXPECT_EQ(Model().Rotation, rotation);
        // A reset leaves the scale at 1, so another value shows that the key fitted the model as
        // well as turning it.
        EXPECT_NE(Model().ViewScale, 1.0f) << "fitted";
    }
    Form->Model().ResetView();
    Form->ColourEdit(1)->setFocus();
    Form->ColourEdit(1)->selectAll();
    QTest::keyClick(Form->ColourEdit(1), c.key, c.modifiers);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    EXPECT_TRUE(Errors.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Views, StandardViewKeysTest,
    ::testing::Values(ViewKeyCase{"Front", Qt::Key_1, {}, TStandardView::Front},
                      ViewKeyCase{"Back", Qt::Key_1, Qt::ControlModifier, TStandardView::Back},
                      ViewKeyCase{"Right", Qt::Key_3, {}, TStandardView::Right},
                      ViewKeyCase{"Left", Qt::Key_3, Qt::ControlModifier, TStandardView::Left},
                      ViewKeyCase{"Top", Qt::Key_7, {}, TStandardView::Top},
                      ViewKeyCase{"Bottom", Qt::Key_7, Qt::ControlModifier, TStandardView::Bottom},
                      ViewKeyCase{"Isometric", Qt::Key_9, {}, TStandardView::Isometric}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InspectCommandsTest, CtrlArrowsPanByAShareOfTheViewsHeight) {
    const QRect before = Silhouette(GrabView()).value();
    QTest::keyClick(&View(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&View(), Qt::Key_Up, Qt::ControlModifier);
    const QRect after = Silhouette(GrabView()).value();
    // Both directions use the height: a view 425 pixels high moves by 21.25 pixels a key, sideways
    // too. Screen y grows downwards, so the Up key gives a negative difference.
    const double step = 0.05 * View().height();
    EXPECT_NEAR(after.center().x() - before.center().x(), step, 1);
    EXPECT_NEAR(after.center().y() - before.center().y(), -step, 1);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    QTest::keyClick(&View(), Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home takes back both pans and returns the model to its starting place, 10 units in
    // front of the eye.
    EXPECT_EQ(Model().Position, (TVec3{0, 0, -10}));
}

TEST_F(InspectCommandsTest, OrthographicKeepsTheSizeAtTheSwitchAndIsRemembered) {
    const QRect perspective = Silhouette(GrabView()).value();
    QTest::keyClick(&View(), Qt::Key_5);
    EXPECT_TRUE(Find<QAction>("actionOrthographic")->isChecked());
    EXPECT_TRUE(Form->Model().Orthographic());
    const QRect parallel = Silhouette(GrabView()).value();
    // The square lies flat at the depth of the model's centre, where both projections have the
    // same scale. A model with depth would change its outline at the switch.
    EXPECT_NEAR(parallel.width(), perspective.width(), 1);
    EXPECT_NEAR(parallel.height(), perspective.height(), 1);

    Start(); // a new run reads what was chosen
    EXPECT_TRUE(Find<QAction>("actionOrthographic")->isChecked());
    EXPECT_TRUE(Form->Model().Orthographic());
    ShowAndSettle();
    Open(files.Path("square.dxf"));
    // The projection was read at start-up, before there was a scene, so this shows that the
    // opening hands it on to the new scene.
    EXPECT_FALSE(Form->Model().Scene->Perspective);
    QTest::keyClick(&View(), Qt::Key_5);
    EXPECT_TRUE(Form->Model().Scene->Perspective);
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(InspectCommandsTest, SolidWithEdgesIsTheFourthRenderItem) {
    // One pixel inside the corner, so that the sample is a pixel of the face. Its colour is kept
    // to compare with the picture after the edges are switched off again.
    const QPoint corner = Silhouette(GrabView()).value().topLeft() + QPoint(1, 1);
    const QRgb solid = GrabView().pixel(corner);
    // The tool bar's fourth item is that of its extension button, within the band's width.
    auto* more = Find<QToolButton>("renderModeMore");
    ASSERT_NE(more->menu(), nullptr);
    EXPECT_EQ(more->menu()->actions(), QList<QAction*>{Find<QAction>("actionSolidEdges")});
    // QRect::right() is the last column inside the rectangle, so the largest value allowed is the
    // width less one.
    EXPECT_LE(more->geometry().right(), Find<QWidget>("renderModeBar")->width() - 1);
    EXPECT_TRUE(more->isVisible() && more->isEnabled());
    EXPECT_FALSE(more->isChecked());
    more->menu()->actions().front()->trigger();
    EXPECT_TRUE(Form->Model().SolidWithEdges());
    EXPECT_TRUE(more->isChecked());
    EXPECT_TRUE(Find<QToolButton>("solidButton")->isChecked());
    // Edges are a flag beside the render mode, not a fourth mode value: the mode stays rmSolid and
    // the Solid button stays down, while in the menu the check mark moves from Solid to the item
    // with edges.
    EXPECT_EQ(Model().RenderMode, rmSolid);
    EXPECT_TRUE(Find<QAction>("actionSolidEdges")->isChecked());
    EXPECT_FALSE(Find<QAction>("actionSolid")->isChecked());
    // The edge along the square's rim: black over a bright face (luminance of 120, 170, 210).
    const QImage edged = GrabView();
    // A line may be drawn a pixel or so beside the outline, so five neighbouring pixels in a row
    // three below the corner are tried, and one dark pixel is enough.
    bool black = false;
    for (int d = -2; d <= 2; ++d)
        black = black || Near(edged.pixel(corner + QPoint(d, 3)), 0, 0, 0, 40);
    EXPECT_TRUE(black) << "no edge near the corner";
    Find<QAction>("actionSolid")->trigger();
    EXPECT_FALSE(Form->Model().SolidWithEdges());
    EXPECT_FALSE(more->isChecked());
    // Compared exactly, without a tolerance: the plain solid picture must come back as it was.
    EXPECT_EQ(GrabView().pixel(corner), solid);
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(InspectCommandsTest, StatusShowsTheCoordinatesUnderTheCursorOnlyOverTheModel) {
    QTest::mouseMove(&View(), Centre());
    EXPECT_EQ(Form->StatusText(3).toStdString(),
              CoordinateText(Form->Model().PointUnderCursor().value().Drawing));
    // The square is centred on x = 10 in the drawing, so the text shows drawing coordinates and
    // not those of the view, where the centre is at 0.
    EXPECT_TRUE(Form->StatusText(3).startsWith("x 10.0")) << Form->StatusText(3).toStdString();
    EXPECT_TRUE(Find<QLabel>("pointPanel")->isVisible());
    QTest::mouseMove(&View(), QPoint(3, 3)); // the background
    EXPECT_EQ(Form->StatusText(3), "");
    EXPECT_FALSE(Find<QLabel>("pointPanel")->isVisible());
    EXPECT_NE(Form->StatusText(2), "") << "the opening's result stays in the third panel";
}

TEST_F(InspectCommandsTest, MeasureTwoCornersCopyAndLeave) {
    // Fitting enlarges the square, so that 3 pixels are a small distance beside its sides and each
    // click is clearly near a single corner.
    Find<QAction>("actionFit")->trigger();
    QTest::keyClick(&View(), Qt::Key_M);
    ASSERT_TRUE(Find<QAction>("actionMeasure")->isChecked());
    const QRect square = Silhouette(GrabView()).value();
    // Near two corners: each click snaps to one; a drag of more than 4 pixels still turns.
    QTest::mouseClick(&View(), Qt::LeftButton, {}, square.topLeft() + QPoint(3, 3));
    QTest::mouseClick(&View(), Qt::LeftButton, {}, square.topRight() + QPoint(-3, 3));
    // Exact to three decimals only because the clicks snap: two unsnapped points, each 3 pixels
    // inside its corner, would measure less than 4. Both corners have the same y and z.
    EXPECT_EQ(Form->StatusText(3).toStdString(), "distance 4.000  dx 4.000  dy 0.000  dz 0.000");
    QTest::keyClick(&View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Form->Model().MeasurementCopy());
    // The two clicks set points and did not turn the model, although they used the left button,
    // which otherwise turns it.
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));

    // An edit keeps Ctrl+C for its own text.
    QLineEdit* edit = Form->ColourEdit(1);
    edit->setFocus();
    edit->selectAll();
    // Sent to the edit and not to the view. The clipboard must then hold the edit's text in place
    // of the measurement copied above.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), edit->text());

    QTest::keyClick(&View(), Qt::Key_Escape);
    EXPECT_FALSE(Find<QAction>("actionMeasure")->isChecked());
    EXPECT_FALSE(Form->Model().Measuring());
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(InspectCommandsTest, ModelInformationBeforeAndAfterAnOpeningWithCopy) {
    // A new window without a model takes the place of the one SetUp prepared, so that the dialog
    // can be asked for before an opening.
    Start();
    Find<QAction>("actionModelInformation")->trigger();
    auto* dialog = Form->findChild<TInformationDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Text().startsWith("No model")) << dialog->Text().toStdString();
    ShowAndSettle();
    Open(files.Path("square.dxf"));
    QTest::keyClick(&View(), Qt::Key_I, Qt::ControlModifier);
    // The pointer found before the opening is still used here: the command fills the same dialog
    // again and does not make a second one.
    EXPECT_EQ(dialog->Text().toStdString(), ModelInformationText(Form->Model().Information()));
    EXPECT_TRUE(dialog->Text().contains("square.dxf"));
    QTest::mouseClick(dialog->CopyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog->Text());
    dialog->close();
}

TEST_F(InspectCommandsTest, ExportWritesTheShownFaces) {
    const std::string stl = files.Path("out.stl");
    Guarded([&] { Form->ExportMeshTo(stl); });
    EXPECT_TRUE(Errors.Messages.empty());
    // A binary STL: 80 bytes of header, a count, 50 bytes a triangle; the square is two.
    EXPECT_EQ(std::filesystem::file_size(stl), 84u + 2 * 50u);
    // A name without an extension gets .stl added, so the file to look for is plain.stl.
    Guarded([&] { Form->ExportMeshTo(files.Path("plain")); });
    EXPECT_TRUE(std::filesystem::exists(files.Path("plain.stl")));
}

TEST_F(InspectCommandsTest, F1ShowsTheTableOfMouseAndKeys) {
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F1);
    auto* help = Form->findChild<THelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    auto* table = help->findChild<QTableWidget*>("helpTable");
    // Fatal on a mismatch, because the next check reads the first cell, which a table without rows
    // does not have.
    ASSERT_EQ(table->rowCount(), static_cast<int>(HelpRows().size()));
    EXPECT_EQ(table->item(0, 0)->text(), HelpRows()[0].Keys);
    help->close();
}

} // namespace
} // namespace pv::test
