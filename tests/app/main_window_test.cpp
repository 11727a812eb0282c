// The main window driven through Qt Test on a real display: start-up, the three ways of
// opening, broken-off openings, drags with their frames and readout, and the pictures.
#include "viewer_fixture.h"

#include "app/crisp_icon.h"
#include "base/errors.h"
#include "model_files.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>

namespace pv::test {
namespace {

// Components that open a model enables.
const char* const kModelControls[] = {"renderModeBar", "blockPanel", "backgroundPanel",
                                      "objectPanel"};

// Leaves the start to each test, because the command line and the clock or separator may have to
// be set first. Tests that need a window on the screen call Start() and then ShowAndSettle().
class MainWindowTest : public ViewerFixture {
protected:
    QString EditText(int number) const { return Form->ColourEdit(number)->text(); }
    // In the order of their numbers: 1 to 3 are red, green and blue of the background, 4 to 6
    // those of the model.
    QStringList EditTexts() const {
        QStringList texts;
        for (int i = 1; i <= 6; ++i)
            texts << EditText(i);
        return texts;
    }
    // True only if the Object menu and all the listed panels are enabled.
    bool ModelControlsEnabled() const {
        bool all = Find<QMenu>("objectMenu")->isEnabled();
        for (const char* name : kModelControls)
            all = all && Find<QWidget>(name)->isEnabled();
        return all;
    }
    // Not the opposite of ModelControlsEnabled: with some controls enabled and others not, both
    // are false. A test that wants all of them off has to ask this one.
    bool ModelControlsDisabled() const {
        bool none = !Find<QMenu>("objectMenu")->isEnabled();
        for (const char* name : kModelControls)
            none = none && !Find<QWidget>(name)->isEnabled();
        return none;
    }
    // In the view's own coordinates, for mouse events as well as for pixels of the grabbed
    // picture.
    QPoint ViewCentre() const {
        return QPoint(Form->View().width() / 2, Form->View().height() / 2);
    }

    TempFolder files;
};

TEST_F(MainWindowTest, StartsWithNoModelAndTheModelControlsDisabled) {
    Start();
    ShowAndSettle();
    EXPECT_EQ(Form->windowTitle(), "Polyvane 1.3");
    EXPECT_EQ(Form->Model().Scene, nullptr);
    EXPECT_EQ(Form->Model().Entity, nullptr);
    EXPECT_EQ(Form->Model().Manipulator, nullptr);
    EXPECT_TRUE(ModelControlsDisabled());
    EXPECT_FALSE(Find<QWidget>("viewPanel")->isEnabled());
    EXPECT_TRUE(Find<QAction>("actionOpen")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("openButton")->isEnabled());
    EXPECT_TRUE(Find<QAction>("actionExit")->isEnabled());
    EXPECT_TRUE(Find<QAction>("actionAbout")->isEnabled());
    EXPECT_TRUE(Find<QAction>("actionSolid")->isChecked());
    EXPECT_FALSE(Find<QAction>("actionWireframe")->isChecked());
    EXPECT_FALSE(Find<QAction>("actionPoints")->isChecked());
    EXPECT_TRUE(Find<QToolButton>("solidButton")->isChecked());
    // Before an opening the background edits show 0, not the colour a model starts with; the
    // opening fills in 51, 153 and 204. The model's edits already hold its starting colour.
    EXPECT_EQ(EditTexts(), (QStringList{"0", "0", "0", "120", "170", "210"}));
    EXPECT_EQ(Form->StatusText(0),
              "drag mouse over the rendering. left button controls Rx, Ry. right button Rz and Z.");
    EXPECT_EQ(Form->StatusText(1), "");
    EXPECT_EQ(Form->OpenDialog.Filter, "DXF Objects (*.dxf)");
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowTest, LayoutHasTheDesignedPlacesAndCaptions) {
    Start();
    ShowAndSettle();
    EXPECT_EQ(Find<QWidget>("viewPanel")->size(), QSize(639, 425));
    EXPECT_EQ(Form->View().PixelWidth(), 639);
    EXPECT_EQ(Form->View().PixelHeight(), 425);
    const char* speed[] = {"holdRotZ", "holdRotX", "holdRotY", "holdDepth"};
    const char* captions[] = {"rX", "rY", "rZ", "Z"};
    const int xs[] = {120, 152, 184, 216};
    for (int i = 0; i < 4; ++i) {
        auto* button = Find<QToolButton>(speed[i]);
        EXPECT_EQ(button->geometry(), QRect(xs[i], 0, 25, 25)) << speed[i];
        EXPECT_EQ(button->text(), captions[i]);
        EXPECT_TRUE(button->isCheckable());
        EXPECT_FALSE(button->isChecked());
    }
    const char* modes[] = {"solidButton", "wireframeButton", "pointsButton"};
    const char* modeCaptions[] = {"Solid", "Wireframe", "Points"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Find<QToolButton>(modes[i])->size(), QSize(55, 21));
        EXPECT_EQ(Find<QToolButton>(modes[i])->text(), modeCaptions[i]);
    }
    const int editXs[] = {112, 160, 216};
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = Form->ColourEdit(i);
        // Edits 4 to 6 repeat the places of 1 to 3 inside a panel of their own: edit 5 gives index
        // (5 - 1) % 3 = 1, so x = 160.
        EXPECT_EQ(edit->geometry(), QRect(editXs[(i - 1) % 3], 5, 25, 16));
        EXPECT_FALSE(edit->hasFrame());
    }
    EXPECT_EQ(Find<QWidget>("fileBar")->width(), 38);
    EXPECT_EQ(Find<QWidget>("renderModeBar")->width(), 179);
    EXPECT_EQ(Find<QWidget>("blockPanel")->width(), 414);
    EXPECT_EQ(Find<QWidget>("backgroundPanel")->width(), 259);
    EXPECT_EQ(Find<QWidget>("objectPanel")->width(), 374);
    // Two rows of bands.
    EXPECT_EQ(Find<QWidget>("fileBar")->y(), Find<QWidget>("blockPanel")->y());
    // Compares the rows with each other instead of with fixed heights, so the test does not depend
    // on the height of a band.
    EXPECT_LT(Find<QWidget>("blockPanel")->y(), Find<QWidget>("backgroundPanel")->y());
    EXPECT_EQ(Find<QWidget>("backgroundPanel")->y(), Find<QWidget>("objectPanel")->y());
    // Menus and their items.
    EXPECT_EQ(Find<QMenu>("fileMenu")->title(), "&File");
    EXPECT_EQ(Find<QMenu>("objectMenu")->title(), "&Object");
    EXPECT_EQ(Find<QMenu>("helpMenu")->title(), "&Help");
    EXPECT_EQ(Find<QAction>("actionOpen")->text(), "&Open");
    EXPECT_FALSE(Find<QAction>("actionOpen")->icon().isNull());
    EXPECT_EQ(Find<QAction>("actionExit")->text(), "E&xit");
    EXPECT_TRUE(Find<QAction>("fileSeparator")->isSeparator());
    EXPECT_TRUE(Find<QAction>("objectSeparator")->isSeparator());
    EXPECT_EQ(Form->ImageList.size(), 3);
    for (const QIcon& picture : Form->ImageList) {
        const QImage one = picture.pixmap(16, 16).toImage();
        EXPECT_EQ(one.size(), QSize(16, 16));
        // On a screen scaled by two, each pixel of the picture becomes four of the same colour.
        const QImage two = picture.pixmap(QSize(16, 16), 2.0).toImage();
        // Fatal on a wrong size, as the loop below reads pixels up to 31, 31.
        ASSERT_EQ(two.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(two.pixel(x, y), one.pixel(x / 2, y / 2)) << x << ", " << y;
    }
    EXPECT_EQ(ProgramIcon().pixmap(256, 256).size(), QSize(256, 256));
    EXPECT_EQ(ProgramIcon().pixmap(16, 16).size(), QSize(16, 16));
}

TEST_F(MainWindowTest, ColourEditsFollowEachOtherInTabOrder) {
    Start();
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(NextTabStop(Form->ColourEdit(i - 1)), Form->ColourEdit(i)) << i;
}

// How the command line is made from a folder with a model, and whether it opens.
struct CommandLineCase {
    const char* name;
    // A function and not a finished list, because the temporary folder, and so the paths in it,
    // exist only once the test runs.
    std::function<std::vector<std::string>(const TempFolder&)> arguments;
    // Whether a model is expected. The cases without one must also pass without any message.
    bool opens;
};

// Takes the helpers and the folder from MainWindowTest and fills the folder before each case.
class CommandLineTest : public MainWindowTest,
                        public ::testing::WithParamInterface<CommandLineCase> {
protected:
    // Copies the sample under two names, one with a blank, and makes a folder whose name ends in
    // .dxf, so that a check of the extension alone would not tell it from a file.
    void SetUp() override {
        std::ifstream in(Sample("cube.dxf"), std::ios::binary);
        const std::string cube{std::istreambuf_iterator<char>(in), {}};
        files.Write("cube.dxf", cube);
        files.Write("my model.dxf", cube);
        std::filesystem::create_directories(files.Path("folder.dxf"));
    }
};

TEST_P(CommandLineTest, OpensTheNamedFileBeforeTheWindowShows) {
    const std::vector<std::string> arguments = GetParam().arguments(files);
    Start(arguments);
    // Start() handles the arguments without showing the window, so the opening is finished before
    // there is anything to see.
    EXPECT_FALSE(Form->isVisible());
    // Holds for the failing cases too: a name that leads to no file is passed over silently. A
    // file that is found but cannot be read is reported, as
    // CommandLineErrorIsReportedBeforeTheWindowShows checks.
    EXPECT_TRUE(Errors.Messages.empty());
    if (GetParam().opens) {
        ASSERT_NE(Form->Model().Manipulator, nullptr);
        EXPECT_EQ(Form->OpenDialog.FileName, StartupFileName(arguments));
        // Six sides of two triangles each.
        EXPECT_EQ(Form->Model().Entity->Faces.size(), 12u);
        EXPECT_TRUE(ModelControlsEnabled());
        ShowAndSettle();
        // A face turned to the viewer shows 0.95 of the model's colour: 120, 170, 210 become 114,
        // 161.5 and 199.5. Other tests here look for the same colour.
        EXPECT_TRUE(Near(GrabView().pixel(ViewCentre()), 114, 162, 200)) << "model not shown";
    } else {
        // No scene was made and the dialog's file name stays empty, so the window is as it is
        // after a start without arguments.
        EXPECT_EQ(Form->Model().Scene, nullptr);
        EXPECT_EQ(Form->OpenDialog.FileName, "");
        EXPECT_TRUE(ModelControlsDisabled());
        EXPECT_FALSE(Find<QWidget>("viewPanel")->isEnabled());
    }
}

// The arguments are joined with blanks into one name. Quotes stay part of that name, and an empty
// last argument leaves a blank at its end, so neither case finds the file.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Path", [](const TempFolder& f) { return std::vector{f.Path("cube.dxf")}; },
                        true},
        CommandLineCase{"PathWithBlank",
                        [](const TempFolder& f) {
                            // Splits at the last blank, which lies in the file's own name even if
                            // the folder's path has blanks too. This gives the two arguments that
                            // an unquoted path with a blank arrives as.
                            const std::string path = f.Path("my model.dxf");
                            const auto blank = path.rfind(' ');
                            return std::vector{path.substr(0, blank), path.substr(blank + 1)};
                        },
                        true},
        CommandLineCase{
            "Quoted",
            [](const TempFolder& f) { return std::vector{"\"" + f.Path("cube.dxf") + "\""}; },
            false},
        CommandLineCase{"TrailingBlank",
                        [](const TempFolder& f) {
                            // Joined, the two give the path with a blank after it, a name that no
                            // file in the folder has.
                            return std::vector<std::string>{f.Path("cube.dxf"), ""};
                        },
                        false},
        CommandLineCase{
            "Folder", [](const TempFolder& f) { return std::vector{f.Path("folder.dxf")}; }, false},
        CommandLineCase{"Missing",
                        [](const TempFolder& f) { return std::vector{f.Path("missing.dxf")}; },
                        false},
        CommandLineCase{"None", [](const TempFolder&) { return std::vector<std::string>{}; },
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, CommandLineErrorIsReportedBeforeTheWindowShows) {
    const std::string broken = files.Write("broken.dxf", BrokenDxf());
    Start({broken});
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"'abc' is not a valid integer value."}));
    // The view is enabled although the model controls are not: an opening that breaks off has
    // already switched the view on, while the other controls wait for one that succeeds.
    EXPECT_TRUE(Find<QWidget>("viewPanel")->isEnabled());
    EXPECT_TRUE(ModelControlsDisabled());
}

TEST_F(MainWindowTest, OpeningShowsTheModelAndBringsTheControlsInLine) {
    Start();
    ShowAndSettle();
    // Controls away from what a new model starts with.
    Find<QAction>("actionWireframe")->setEnabled(true);
    // Called directly with no model open, to bring the buttons and menu out of step with the solid
    // mode a new model starts in.
    Form->onRenderMode(Find<QAction>("actionWireframe"));
    Find<QToolButton>("holdRotX")->setChecked(true);
    Form->ColourEdit(1)->setText("junk");
    // The text "junk" is no number and may have been reported when it was set. Clearing the list
    // here lets the check after the opening speak for the opening alone.
    Errors.Messages.clear();

    const std::uint64_t before = Frames();
    Open(Sample("cube.dxf"));
    EXPECT_TRUE(Errors.Messages.empty()); // the replaced texts report nothing
    ASSERT_NE(Form->Model().Manipulator, nullptr);
    // The manipulator holds a plain pointer to the entity, which the model owns, so the two have
    // to be replaced together.
    EXPECT_EQ(Form->Model().Manipulator->Target, Form->Model().Entity.get());
    EXPECT_EQ(Form->Model().Entity->Position, (TVec3{0, 0, -10}));
    EXPECT_TRUE(Form->Model().Scene->Active);
    EXPECT_EQ(Form->Model().Scene->Lights.size(), 1u);
    // FrameCount counts the frames of mouse moves for the readout, so it stays 0 although the next
    // check finds that one frame was drawn.
    EXPECT_EQ(Form->Model().FrameCount, 0);
    EXPECT_EQ(Frames() - before, 1u); // the view shows the model at once
    EXPECT_TRUE(ModelControlsEnabled());
    EXPECT_TRUE(Find<QWidget>("viewPanel")->isEnabled());
    EXPECT_TRUE(Find<QAction>("actionSolid")->isChecked());
    EXPECT_FALSE(Find<QAction>("actionWireframe")->isChecked());
    EXPECT_TRUE(Find<QToolButton>("solidButton")->isChecked());
    EXPECT_FALSE(Find<QToolButton>("wireframeButton")->isChecked());
    EXPECT_FALSE(Find<QToolButton>("holdRotX")->isChecked());
    // The edits show the scene's background times 255: 0.2 gives 51, 0.6 gives 153 and 0.8 gives
    // 204.
    EXPECT_EQ(EditTexts(), (QStringList{"51", "153", "204", "120", "170", "210"}));
    EXPECT_EQ(Form->StatusText(2), "12 faces, 8 points read");

    const QImage view = GrabView();
    EXPECT_TRUE(Near(view.pixel(ViewCentre()), 114, 162, 200));
    EXPECT_TRUE(Near(view.pixel(5, 5), 51, 153, 204));
}

TEST_F(MainWindowTest, FileWithoutFacesSaysSo) {
    Start();
    ShowAndSettle();
    Open(files.Write("empty.dxf", DxfFile("")));
    EXPECT_TRUE(Errors.Messages.empty());
    // A file without faces is a complete opening: the manipulator exists and no error is reported,
    // unlike an opening that breaks off.
    ASSERT_NE(Form->Model().Manipulator, nullptr);
    EXPECT_EQ(Form->StatusText(2), "The file holds no 3DFACE entity in its ENTITIES section");
    // The view says it too, across its middle; the rest of it is the background.
    EXPECT_EQ(Form->View().OverlayText(), Form->StatusText(2));
    // The text lies across the middle of the view, so the centre pixel must differ from the
    // background while the corner does not.
    EXPECT_FALSE(Near(GrabView().pixel(ViewCentre()), 51, 153, 204));
    EXPECT_TRUE(Near(GrabView().pixel(5, 5), 51, 153, 204));
}

TEST_F(MainWindowTest, SecondOpeningReplacesTheModelAndItsColours) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    Form->ColourEdit(1)->setText("255");
    // 255 in the edit is 1.0 in the scene. Checked first, so that the 0.2 after the second opening
    // proves a change back.
    ASSERT_EQ(Form->Model().Scene->Background[0], 1.0f);
    Open(Sample("house.dxf"));
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_EQ(Form->Model().Scene->Background[0], 0.2f);
    // One entity, and the one the model owns now: nothing of the first file is left in the scene.
    EXPECT_EQ(Form->Model().Scene->Entities.size(), 1u);
    EXPECT_EQ(Form->Model().Scene->Entities[0], Form->Model().Entity.get());
    EXPECT_EQ(EditText(1), "51");
    EXPECT_TRUE(Near(GrabView().pixel(5, 5), 51, 153, 204));
}

TEST_F(MainWindowTest, DroppedDxfFileOpens) {
    Start();
    ShowAndSettle();
    QMimeData data;
    // The events keep only a pointer to the data, so it has to live until the drop has been
    // handled.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Sample("cube.dxf")))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form.get(), &drop);
    Settle();
    ASSERT_NE(Form->Model().Manipulator, nullptr);
    // A drop leaves its path in the open dialog, as an opening from the command line does.
    EXPECT_EQ(Form->OpenDialog.FileName, Sample("cube.dxf"));

    QMimeData other;
    other.setUrls({QUrl::fromLocalFile("/tmp/notes.txt")});
    QDragEnterEvent refused(QPoint(300, 300), Qt::CopyAction, &other, Qt::LeftButton,
                            Qt::NoModifier);
    // Cleared beforehand, so that the event can only be accepted if the window accepts it.
    refused.setAccepted(false);
    QApplication::sendEvent(Form.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST_F(MainWindowTest, BrokenOffOpeningAfterAModel) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    // Any number but 0 would do: it lets the 0 checked below prove that the opening reset the
    // count even though it broke off.
    Form->Model().FrameCount = 5;
    Open(files.Write("broken.dxf", BrokenDxf()));
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"'abc' is not a valid integer value."}));
    // The model object stays the same through openings; its scene, entity and manipulator are
    // replaced, so those are read through it each time.
    TViewerModel& model = Form->Model();
    ASSERT_NE(model.Scene, nullptr);
    // The new scene has its background but is neither active nor lit, as those steps come after
    // the reading that failed.
    EXPECT_FALSE(model.Scene->Active);
    EXPECT_EQ(model.Scene->Background[1], 0.6f);
    EXPECT_TRUE(model.Scene->Lights.empty());
    // The faces read before the bad value are kept, and the status text gives their number.
    EXPECT_EQ(model.Entity->Faces.size(), 2u);
    EXPECT_EQ(model.Manipulator, nullptr);
    EXPECT_EQ(model.FrameCount, 0);
    EXPECT_TRUE(ModelControlsEnabled()); // as they were
    EXPECT_TRUE(Find<QWidget>("viewPanel")->isEnabled());
    EXPECT_EQ(Form->StatusText(2), "Opening broken off: 2 faces, 4 points read");

    // No manipulator: moves and block buttons change nothing and report nothing.
    const std::uint64_t frames = Frames();
    // A press, an anchoring move and a turning move, which would rotate the model if there were a
    // manipulator.
    QTest::mousePress(&Form->View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&Form->View(), QPoint(110, 100));
    QTest::mouseMove(&Form->View(), QPoint(140, 80));
    QTest::mouseRelease(&Form->View(), Qt::LeftButton, {}, QPoint(140, 80));
    QTest::mouseClick(Find<QToolButton>("holdRotZ"), Qt::LeftButton);
    // Render mode and colours find the entity and the unattached scene.
    QTest::mouseClick(Find<QToolButton>("wireframeButton"), Qt::LeftButton);
    Form->ColourEdit(4)->setText("7");
    Settle();
    EXPECT_EQ(model.FrameCount, 0);
    EXPECT_EQ(model.Entity->Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(model.Entity->RenderMode, rmWireframe);
    EXPECT_EQ(model.Entity->Colour, (TRgb{7, 170, 210}));
    // The mode and the colour changed, but a scene that is not active draws nothing.
    EXPECT_EQ(Frames(), frames);
    // Still only the message of the opening itself; the clicks and the edit added none.
    EXPECT_EQ(Errors.Messages.size(), 1u);
}

TEST_F(MainWindowTest, BrokenOffFirstOpeningLeavesTheControlsDisabled) {
    Start();
    ShowAndSettle();
    Open(files.Path("missing.dxf"));
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"File not found."}));
    EXPECT_TRUE(ModelControlsDisabled());
    EXPECT_TRUE(Find<QWidget>("viewPanel")->isEnabled());
    // The entity is there before the file is read, so even a missing file leaves an empty one.
    // Whether a model can be moved is told by the manipulator, not by the entity.
    ASSERT_NE(Form->Model().Entity, nullptr);
    EXPECT_EQ(Form->Model().Manipulator, nullptr);
}

TEST_F(MainWindowTest, DragTurnsTheModelWithAFramePerMove) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    TViewerModel& model = Form->Model();
    // The tests set the clock by hand, so the frame rate below is an exact number on a machine of
    // any speed.
    Clock = TimeOfDay(12, 30, 0, 0);
    QTest::mousePress(&Form->View(), Qt::LeftButton, {}, QPoint(90, 50));
    EXPECT_EQ(model.DragStart, Clock);
    Settle(); // the press activates the window, which may repaint the view
    // Taken after the press has settled, so that a repaint caused by the window's activation is
    // not counted as a frame of the drag.
    const std::uint64_t before = Frames();
    // The first move with the button held anchors the drag; the second turns the model.
    QTest::mouseMove(&Form->View(), QPoint(100, 50));
    QTest::mouseMove(&Form->View(), QPoint(130, 40));
    // From the anchor at (100, 50) to (130, 40): 30 pixels to the right turn z by 30 degrees, 10
    // pixels up turn x by -10. The press at (90, 50) does not count.
    EXPECT_EQ(model.Entity->Rotation.z, 30.0f);
    EXPECT_EQ(model.Entity->Rotation.x, -10.0f);
    for (int i = 0; i < 28; ++i)
        QTest::mouseMove(&Form->View(), QPoint(131 - i % 2, 40));
    // The two moves above and the 28 of the loop. The loop swaps between x = 131 and 130, so each
    // move really changes the position, and it ends on 130.
    EXPECT_EQ(model.FrameCount, 30);
    EXPECT_EQ(Frames() - before, 30u);
    Clock = TimeOfDay(12, 30, 0, 500);
    QTest::mouseRelease(&Form->View(), Qt::LeftButton, {}, QPoint(130, 40));
    // 30 frames in the 500 milliseconds between press and release.
    EXPECT_EQ(Form->StatusText(1), "Frames per second : 60");
    EXPECT_EQ(model.DragEnd, Clock);

    // The right button moves the model nearer: 0.1 per pixel downwards.
    QTest::mousePress(&Form->View(), Qt::RightButton, {}, QPoint(100, 45));
    QTest::mouseMove(&Form->View(), QPoint(100, 50));
    QTest::mouseMove(&Form->View(), QPoint(100, 70));
    // The move to y = 50 anchors the drag, then 20 pixels down at 0.1 each bring z from -10 to -8.
    EXPECT_EQ(model.Entity->Position.z, -8.0f);
    QTest::mouseRelease(&Form->View(), Qt::RightButton, {}, QPoint(100, 70));
    EXPECT_EQ(Form->StatusText(1), ""); // no time passed on the fixed clock: no rate
}

TEST_F(MainWindowTest, MovesWithoutAButtonDrawAndCount) {
    // Set before Start() so that the window uses the comma from the beginning.
    Separator = QStringLiteral(",");
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    Clock = TimeOfDay(23, 0, 0, 0);
    QTest::mousePress(&Form->View(), Qt::LeftButton, {}, QPoint(10, 10));
    // Released at once, so the seven moves that follow have no button down. They draw and count
    // but must not turn the model.
    QTest::mouseRelease(&Form->View(), Qt::LeftButton, {}, QPoint(10, 10));
    for (int i = 0; i < 7; ++i)
        QTest::mouseMove(&Form->View(), QPoint(20 + i, 10));
    EXPECT_EQ(Form->Model().FrameCount, 7);
    EXPECT_EQ(Form->Model().Entity->Rotation, (TVec3{0, 0, 0}));
    // The readout of a release counts every move since the press.
    Clock = TimeOfDay(23, 0, 0, 123);
    // The handler is called directly, as the button is already up and the test wants a release at
    // this moment of the clock.
    Form->onViewMouseUp(0, 26, 10);
    // 7 frames in 0.123 seconds are 56.91, shown with two decimals and the separator set above.
    EXPECT_EQ(Form->StatusText(1), "Frames per second : 56,91");
}

TEST_F(MainWindowTest, RenderModeMenuAndToolButtonsStayInStep) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    // A command and the render mode that must hold after it.
    struct Step {
        std::function<void()> command;
        int mode;
    };
    auto* solid = Find<QAction>("actionSolid");
    auto* wire = Find<QAction>("actionWireframe");
    auto* points = Find<QAction>("actionPoints");
    // The place in this array and in items is the value of the mode, so buttons[rmWireframe] is
    // the wireframe button. The loops below depend on that order.
    QToolButton* buttons[] = {Find<QToolButton>("pointsButton"),
                              Find<QToolButton>("wireframeButton"),
                              Find<QToolButton>("solidButton")}; // by mode value
    QAction* items[] = {points, wire, solid};
    // Includes choosing the current mode again, from the button and from the menu. For a checkable
    // item such a click could take the check mark away, and the test demands that it stays.
    const Step steps[] = {
        {[&] { wire->trigger(); }, rmWireframe},
        {[&] { QTest::mouseClick(buttons[rmPoints], Qt::LeftButton); }, rmPoints},
        {[&] { QTest::mouseClick(buttons[rmPoints], Qt::LeftButton); }, rmPoints}, // again
        {[&] { points->trigger(); }, rmPoints}, // unchecking click on the checked item
        {[&] { QTest::mouseClick(buttons[rmSolid], Qt::LeftButton); }, rmSolid},
        {[&] { solid->trigger(); }, rmSolid},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = Frames();
        step.command();
        // Each command draws exactly one frame, also when the mode does not change. Two would mean
        // that the menu and the button each passed on the change.
        EXPECT_EQ(Frames() - before, 1u);
        EXPECT_EQ(Form->Model().Entity->RenderMode, step.mode);
        for (int mode = 0; mode < 3; ++mode) {
            EXPECT_EQ(items[mode]->isChecked(), mode == step.mode)
                << items[mode]->text().toStdString();
            EXPECT_EQ(buttons[mode]->isChecked(), mode == step.mode)
                << buttons[mode]->text().toStdString();
        }
    }
    // A wireframe frame shows the background through the faces (off the edges and the
    // diagonal of the front face).
    wire->trigger();
    EXPECT_TRUE(Near(GrabView().pixel(ViewCentre() + QPoint(30, 5)), 51, 153, 204));
}

TEST_F(MainWindowTest, BlockButtonsHoldMovementsStill) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    // Valid as long as no other file is opened, since an opening replaces the manipulator.
    T3dMouse& manipulator = *Form->Model().Manipulator;
    struct Block {
        const char* button;
        int slot;
    };
    // Pairs each button with its slot in Blocked. The order of the slots differs from that of the
    // buttons in the bar, where holdDepth comes last but has the lowest slot here.
    for (const Block& block : {Block{"holdRotZ", 4}, Block{"holdRotX", 5}, Block{"holdRotY", 6},
                               Block{"holdDepth", 3}}) {
        auto* button = Find<QToolButton>(block.button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked());
        // Down sets the slot and up clears it. Both are checked, so that no block is left over for
        // the next button of the loop.
        EXPECT_TRUE(manipulator.Blocked[block.slot]) << block.button;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isChecked());
        EXPECT_FALSE(manipulator.Blocked[block.slot]) << block.button;
    }
    // "rX" down: a left drag turns only about X.
    QTest::mouseClick(Find<QToolButton>("holdRotZ"), Qt::LeftButton);
    QTest::mousePress(&Form->View(), Qt::LeftButton, {}, QPoint(90, 50));
    QTest::mouseMove(&Form->View(), QPoint(100, 50));
    QTest::mouseMove(&Form->View(), QPoint(130, 40));
    QTest::mouseRelease(&Form->View(), Qt::LeftButton, {}, QPoint(130, 40));
    // The same drag as in DragTurnsTheModelWithAFramePerMove, which gives z = 30 and x = -10
    // there. With slot 4 blocked only the turn about x remains.
    EXPECT_EQ(Form->Model().Entity->Rotation.z, 0.0f);
    EXPECT_EQ(Form->Model().Entity->Rotation.x, -10.0f);
}

TEST_F(MainWindowTest, ColourEditsSetBackgroundAndModel) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    TsceneGL& scene = *Form->Model().Scene;
    std::uint64_t before = Frames();
    Form->ColourEdit(1)->setText("255");
    Form->ColourEdit(2)->setText("0");
    Form->ColourEdit(3)->setText("0");
    // One frame for each text set, without waiting for the Enter key.
    EXPECT_EQ(Frames() - before, 3u);
    EXPECT_TRUE(Near(GrabView().pixel(5, 5), 255, 0, 0));
    Form->ColourEdit(1)->setText("510");
    // 510 / 255 = 2.0 is kept in the scene as it is; only the drawn colour stops at full red.
    EXPECT_EQ(scene.Background[0], 2.0f);
    EXPECT_TRUE(Near(GrabView().pixel(5, 5), 255, 0, 0));
    Form->ColourEdit(3)->setText("$FF");
    // A $ before the digits marks a hexadecimal number: $FF is 255, which gives 1.0.
    EXPECT_EQ(scene.Background[2], 1.0f);

    // The object colour recolours the loaded model: a facing face shows 0.95 of it.
    Form->ColourEdit(4)->setText("300");
    Form->ColourEdit(5)->setText("0");
    Form->ColourEdit(6)->setText("-1");
    // Only the low byte of each number counts: 300 - 256 = 44, and -1 becomes 255. The background
    // edits differ, as they keep a value above 255.
    EXPECT_EQ(Form->Model().Entity->Colour, (TRgb{44, 0, 255}));
    // 0.95 of the colour: 44 gives 41.8 and 255 gives 242.25.
    EXPECT_TRUE(Near(GrabView().pixel(ViewCentre()), 42, 0, 242));
    EXPECT_TRUE(Errors.Messages.empty());

    // Emptying backgroundGreen: red takes backgroundRed's value, green and blue keep theirs,
    // nothing is drawn.
    const QSignalBlocker quiet(Form->ColourEdit(1));
    // With its signals blocked the edit shows 0 while the scene still has the 2.0 from before. The
    // next change of green must therefore read the red edit anew for the scene to follow.
    Form->ColourEdit(1)->setText("0");
    before = Frames();
    Form->ColourEdit(2)->setText("");
    // The three edits are read in turn: red is stored, then the empty green raises the error
    // before green and blue are stored and before a frame is drawn.
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"'' is not a valid integer value."}));
    EXPECT_EQ(scene.Background[0], 0.0f);
    EXPECT_EQ(scene.Background[1], 0.0f);
    EXPECT_EQ(scene.Background[2], 1.0f);
    EXPECT_EQ(Frames(), before);
    EXPECT_EQ(EditText(2), "");
}

TEST_F(MainWindowTest, TypingASignReportsAtThatKeystroke) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    QLineEdit* edit = Form->ColourEdit(4);
    // Selected first, so that the typed characters replace the old number and do not extend it.
    edit->selectAll();
    edit->setFocus();
    QTest::keyClicks(edit, "-1");
    // The "-" alone is no number and is reported as it is typed. The "1" after it completes -1,
    // whose low byte is the 255 checked next, so there is just one message.
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"'-' is not a valid integer value."}));
    EXPECT_EQ(Form->Model().Entity->Colour, (TRgb{255, 170, 210}));
}

TEST_F(MainWindowTest, ViewFollowsItsSizeAndKeepsTheAspectRatio) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    // Wider and higher than at the start, with another ratio of the sides, so a view that merely
    // stretched its picture would fail.
    const QSize target(1000, Form->height() + 200);
    Form->resize(target);
    // The X server confirms the new size of the window, and then of the view, later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == target; }, kPatience));
    Settle();
    const QSize size(Form->View().PixelWidth(), Form->View().PixelHeight());
    // Fatal, because the pixel positions below are worked out from this size.
    ASSERT_EQ(size.width(), 1000);
    const QImage view = GrabView();
    ASSERT_EQ(view.size(), size);
    const QPoint centre = ViewCentre();
    EXPECT_TRUE(Near(view.pixel(centre), 114, 162, 200));
    EXPECT_TRUE(Near(view.pixel(size.width() - 3, 3), 51, 153, 204));
    // The front face is a square: as wide as it is high on the screen.
    auto isFace = [&](int x, int y) { return bool(Near(view.pixel(x, y), 114, 162, 200, 6)); };
    // Walks from the centre to each side as long as the next pixel has the face's colour. The
    // limits on each walk keep it inside the picture even if the face were to fill the view.
    int left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
    while (left > 0 && isFace(left - 1, centre.y()))
        --left;
    while (right < size.width() - 1 && isFace(right + 1, centre.y()))
        ++right;
    while (top > 0 && isFace(centre.x(), top - 1))
        --top;
    while (bottom < size.height() - 1 && isFace(centre.x(), bottom + 1))
        ++bottom;
    // Both end pixels belong to the face, hence the added 1.
    const int width = right - left + 1, height = bottom - top + 1;
    EXPECT_NEAR(width, height, 2);
    // 2 units seen from 9 units away with a 30 degree field: 0.4147 of the height.
    EXPECT_NEAR(height, 0.41466 * size.height(), 3);
    EXPECT_EQ(Form->Model().FrameCount, 0); // repaints are not counted
}

TEST_F(MainWindowTest, ExitClosesTheWindowAndReleasesTheModel) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    bool closed = false;
    // Connected before the exit is triggered, as the signal may come during the trigger itself.
    QObject::connect(Form.get(), &TForm1::Closed, [&] { closed = true; });
    Find<QAction>("actionExit")->trigger();
    Settle();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Form->isVisible());
    // Closing releases the model while the form object still exists, so the test can look at it
    // afterwards.
    EXPECT_EQ(Form->Model().Scene, nullptr);
    EXPECT_EQ(Form->Model().Entity, nullptr);
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowTest, ClosingWithNoModelReportsNothing) {
    Start();
    ShowAndSettle();
    // The same release as after an exit, but with no scene or entity to let go.
    Form->close();
    Settle();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(MainWindowTest, DialogsShowWithoutBlockingAndComeToTheFront) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    EXPECT_FALSE(Colour->isVisible());
    EXPECT_FALSE(About->isVisible());
    Find<QAction>("actionColour")->trigger();
    Find<QAction>("actionAbout")->trigger();
    Settle();
    // Both are open together, and the triggers above have returned: a dialog that ran its own
    // event loop would have stopped the test at the first one.
    EXPECT_TRUE(Colour->isVisible());
    EXPECT_TRUE(About->isVisible());
    EXPECT_FALSE(Colour->isModal());
    EXPECT_FALSE(About->isModal());
    // The main window goes on working meanwhile.
    Find<QAction>("actionWireframe")->trigger();
    EXPECT_EQ(Form->Model().Entity->RenderMode, rmWireframe);
    // Chosen again while the dialog is already open, the command must leave it shown and not
    // switch it off.
    Find<QAction>("actionAbout")->trigger();
    EXPECT_TRUE(About->isVisible());
}

} // namespace
} // namespace pv::test
