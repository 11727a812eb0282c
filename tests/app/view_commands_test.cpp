// The view commands in the window: the wheel, the keys (from the view or the window, never
// from an edit), Fit and Reset from the View menu, the block buttons holding them, and a drag
// that goes on from where a command left the model.
#include "viewer_fixture.h"

#include "viewer/view_fit.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace pv::test {
namespace {

class ViewCommandsTest : public ViewerFixture {
protected:
    void SetUp() override {
        Start();
        ShowAndSettle();
        Open(Sample("cube.dxf"));
        ASSERT_TRUE(Form->Model().HasManipulator());
    }
    Tentity& Model() { return *Form->Model().Entity; }

    // A wheel turned by `angle` eighths of a degree over the view's centre.
    void Wheel(int angle) {
        const QPointF at(Form->View().width() / 2.0, Form->View().height() / 2.0);
        QWheelEvent event(at, Form->View().mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&Form->View(), &event);
    }

    TempFolder files;
};

TEST_F(ViewCommandsTest, WheelStepsBringTheModelNearerWithAFrameEach) {
    const std::uint64_t before = Frames();
    Wheel(120); // away from the user
    EXPECT_EQ(Model().Position.z, -9.0f);
    Wheel(-240);
    EXPECT_EQ(Model().Position.z, -11.0f);
    EXPECT_EQ(Frames() - before, 2u);
    Wheel(60); // half a notch: nothing yet
    EXPECT_EQ(Model().Position.z, -11.0f);
    Wheel(60);
    EXPECT_EQ(Model().Position.z, -10.0f);
    EXPECT_EQ(Form->Model().FrameCount, 0);

    QTest::mouseClick(Find<QToolButton>("holdDepth"), Qt::LeftButton); // "Z"
    Wheel(120);
    EXPECT_EQ(Model().Position.z, -10.0f);
    EXPECT_TRUE(Errors.Messages.empty());
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    TVec3 rotation;
    float z;
    const char* block; ///< the button that holds it
};

class ViewKeysTest : public ViewCommandsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ViewKeysTest, KeyWorksFromTheViewAndTheWindowButNotFromAnEdit) {
    const KeyCase& c = GetParam();
    const std::function<void()> press[] = {
        [&] { QTest::keyClick(&Form->View(), static_cast<Qt::Key>(c.key), c.modifiers); },
        [&] { QTest::keyClick(Form.get(), static_cast<Qt::Key>(c.key), c.modifiers); }};
    for (const auto& keyClick : press) {
        Form->Model().ResetView();
        const std::uint64_t before = Frames();
        keyClick();
        EXPECT_EQ(Model().Rotation, c.rotation);
        EXPECT_EQ(Model().Position.z, c.z);
        EXPECT_EQ(Frames() - before, 1u);
    }
    EXPECT_EQ(Form->Model().FrameCount, 0);

    // An edit keeps its keys.
    Form->Model().ResetView();
    QLineEdit* edit = Form->ColourEdit(4);
    edit->setFocus();
    QTest::keyClick(edit, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(Model().Position.z, -10.0f);

    // Its block button holds it, and its menu item is disabled meanwhile.
    const QKeySequence sequence(QKeyCombination(c.modifiers, static_cast<Qt::Key>(c.key)));
    QAction* item = nullptr;
    for (QAction* each : Find<QMenu>("viewMenu")->actions())
        if (QKeySequence(each->text().section('\t', 1)) == sequence) item = each;
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(Find<QToolButton>(c.block), Qt::LeftButton);
    EXPECT_FALSE(item->isEnabled());
    QTest::keyClick(&Form->View(), static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(Model().Position.z, -10.0f);
    QTest::mouseClick(Find<QToolButton>(c.block), Qt::LeftButton);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(Errors.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ViewKeysTest,
    ::testing::Values(
        // Each key moves what the drag of its direction moves (the left drag across turns
        // about Z, up and down about X; the right drag across about Y), and that drag's
        // button holds it.
        KeyCase{"Up", Qt::Key_Up, Qt::NoModifier, {-5, 0, 0}, -10, "holdRotX"},
        KeyCase{"Down", Qt::Key_Down, Qt::NoModifier, {5, 0, 0}, -10, "holdRotX"},
        KeyCase{"Left", Qt::Key_Left, Qt::NoModifier, {0, 0, -5}, -10, "holdRotZ"},
        KeyCase{"Right", Qt::Key_Right, Qt::NoModifier, {0, 0, 5}, -10, "holdRotZ"},
        KeyCase{"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, {0, -5, 0}, -10, "holdRotY"},
        KeyCase{"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, {0, 5, 0}, -10, "holdRotY"},
        KeyCase{"PageUp", Qt::Key_PageUp, Qt::NoModifier, {0, 0, 0}, -9, "holdDepth"},
        KeyCase{"PageDown", Qt::Key_PageDown, Qt::NoModifier, {0, 0, 0}, -11, "holdDepth"}),
    [](const auto& info) { return std::string(info.param.name); });

// A model larger than the view: Fit brings all of it in, Reset brings back the opening's view.
TEST_F(ViewCommandsTest, FitShowsAWholeLargeModelAndResetUndoesIt) {
    Open(files.Write("large.dxf", DxfFile(DxfFace(0, 0, 12))));
    QTest::keyClick(&Form->View(), Qt::Key_Down); // some turn, which Fit keeps
    auto background = [&](QPoint p) { return bool(Near(GrabView().pixel(p), 51, 153, 204)); };
    const QPoint corner(3, 3), centre(Form->View().width() / 2, Form->View().height() / 2);
    EXPECT_FALSE(background(corner)) << "the model fills the whole view before Fit";

    const std::uint64_t before = Frames();
    QTest::keyClick(&Form->View(), Qt::Key_Home);
    const TProjectionShape shape{Form->View().PixelWidth(), Form->View().PixelHeight()};
    const TFit fit = FitInView(Model(), shape);
    EXPECT_EQ(Model().ViewScale, fit.Scale);
    EXPECT_EQ(Model().Position, fit.Position);
    EXPECT_EQ(Model().Rotation, (TVec3{5, 0, 0}));
    EXPECT_EQ(Frames() - before, 1u);
    EXPECT_TRUE(background(corner));
    EXPECT_FALSE(background(centre));

    Find<QAction>("actionResetView")->trigger();
    EXPECT_EQ(Model().ViewScale, 1.0f);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(Model().Position, (TVec3{0, 0, -10}));
    Find<QAction>("actionFit")->trigger();
    EXPECT_EQ(Model().ViewScale, FitInView(Model(), shape).Scale); // for the rotation now
    QTest::keyClick(&Form->View(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Model().ViewScale, 1.0f);
    EXPECT_EQ(Form->Model().FrameCount, 0);
    EXPECT_TRUE(Errors.Messages.empty());
}

// Opening hands the keyboard to the view, as the window system delivers it: the arrow keys
// turn the model, and the File menu's shortcuts work from there too.
TEST_F(ViewCommandsTest, AfterOpeningTheKeysReachTheView) {
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &Form->View(); },
                                kPatience));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Right);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 5}));
    bool reloaded = false;
    QObject::connect(Find<QAction>("actionReload"), &QAction::triggered, [&] { reloaded = true; });
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_F5);
    EXPECT_TRUE(reloaded);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 5})); // a reload keeps the view
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(ViewCommandsTest, DragGoesOnFromWhereAKeyLeftTheModel) {
    TGlWindow& view = Form->View();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(100, 101));
    QTest::mouseMove(&view, QPoint(100, 111));
    EXPECT_EQ(Model().Rotation.x, 10.0f);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(Model().Rotation.x, 5.0f);
    QTest::mouseMove(&view, QPoint(100, 112));
    EXPECT_EQ(Model().Rotation.x, 6.0f); // not 11: the key's turn stays
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 112));
}

TEST_F(ViewCommandsTest, CommandsWaitForAModel) {
    Open(files.Path("missing.dxf"));
    Errors.Messages.clear();
    // All but the projection, kept for the next model, the information ("no model") and the
    // dock of layers (the same).
    for (QAction* item : Find<QMenu>("viewMenu")->actions())
        EXPECT_EQ(item->isEnabled(), item->objectName() == "actionOrthographic" ||
                                         item->objectName() == "actionModelInformation" ||
                                         item->objectName() == "actionLayers")
            << item->text().toStdString();
    EXPECT_FALSE(Find<QAction>("actionSavePicture")->isEnabled());
    EXPECT_FALSE(Find<QAction>("actionExportMesh")->isEnabled());
    QTest::keyClick(&Form->View(), Qt::Key_Up);
    QTest::keyClick(&Form->View(), Qt::Key_Home);
    Wheel(120);
    EXPECT_EQ(Model().Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(Model().ViewScale, 1.0f);
    EXPECT_TRUE(Errors.Messages.empty());
    Open(Sample("cube.dxf"));
    for (QAction* item : Find<QMenu>("viewMenu")->actions())
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
}

// The menus: the described items keep their order and accelerators, the new ones follow with
// their keys shown.
TEST_F(ViewCommandsTest, MenusShowTheNewCommandsWithTheirKeys) {
    QStringList bar;
    for (QAction* menu : Find<QMenuBar>("menuBar")->actions())
        bar << menu->text();
    EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&Object", "&View", "&Help"}));
    QStringList file;
    for (QAction* item : Find<QMenu>("fileMenu")->actions())
        file << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(file, (QStringList{"&Open", "Open Rece&nt", "&Reload",
                                 "Reload when the file &changes", "Read all &mesh entities",
                                 "&Save picture...", "&Export mesh...", "-", "E&xit"}));
    EXPECT_EQ(Find<QAction>("actionOpen")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(Find<QAction>("actionExit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(Find<QAction>("actionHelpKeys")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(Find<QAction>("actionCopy")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_EQ(Find<QAction>("actionModelInformation")->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(Find<QAction>("actionReload")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Find<QAction>("actionSavePicture")->shortcut(), QKeySequence(QKeySequence::Save));
    QStringList object;
    for (QAction* item : Find<QMenu>("objectMenu")->actions())
        object << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(object,
              (QStringList{"Solid", "Wireframe", "Points", "Solid with edges", "-", "Colour"}));
    QStringList keys;
    for (QAction* item : Find<QMenu>("viewMenu")->actions())
        if (!item->isSeparator() && item->objectName() != QStringLiteral("actionDrawingColours"))
            keys << item->text().section('\t', 1); // the drawing's colours item has no key
    EXPECT_EQ(keys, (QStringList{"Home",      "Ctrl+Home",  "PgUp",    "PgDown",     "Up",
                                 "Down",      "Left",       "Right",   "Shift+Left", "Shift+Right",
                                 "Ctrl+Left", "Ctrl+Right", "Ctrl+Up", "Ctrl+Down",  "1",
                                 "Ctrl+1",    "3",          "Ctrl+3",  "7",          "Ctrl+7",
                                 "9",         "5",          "",        "M",          "",
                                 ""}));
}

} // namespace
} // namespace pv::test
