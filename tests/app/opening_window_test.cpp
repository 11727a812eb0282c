// The window while a file is read on a thread of its own: it stays alive and repaints, shows
// the share read with a Cancel button, takes no other input; Cancel, Esc and the close box
// stop the reading, which ends like an opening broken off, without an error box. And the
// choice of reading: File > "Read all mesh entities", remembered or set for one run, and the
// hint that names it when a file holds faces only the other reading shows.
#include "held_source.h"
#include "viewer_fixture.h"

#include "viewer/mesh_summary.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <climits>

namespace pv::test {
namespace {

constexpr std::size_t kHeldFaces = 40000;

class OpeningWindowTest : public ViewerFixture {
protected:
    OpeningWindowTest() {
        std::string faces;
        for (std::size_t i = 0; i < kHeldFaces / 2; ++i)
            faces += DxfFace(static_cast<double>(i), 0, 1);
        const std::string text = DxfFile(faces);
        HeldFile = files.Write("held.dxf", text);
        held = std::make_shared<THeldText>(text, 64 << 10);
        // The held file comes through the held source, every other file from the disk.
        OpenSource = [this](const std::string& name) -> std::unique_ptr<ByteSource> {
            if (name == HeldFile) return std::make_unique<THeldSource>(held, true);
            return std::make_unique<FileSource>(name);
        };
    }

    /// Runs `whileOpen` as soon as the held file's opening waits in its event loop (started
    /// from `start`, or from DoFileOpen when none is given), having let a few pieces through;
    /// then lets the rest through so that the opening ends whatever happened.
    void WhileHeldOpens(const std::function<void()>& whileOpen,
                        const std::function<void()>& start = {}) {
        held->Allow(3);
        QTimer::singleShot(0, [&] {
            whileOpen();
            held->Allow(SIZE_MAX);
        });
        if (start) {
            start();
            return;
        }
        Form->OpenDialog.FileName = HeldFile;
        Guarded([this] { Form->DoFileOpen(); });
    }

    /// Waits until the main window's progress panel shows, and gives its Cancel button.
    QPushButton* WaitForProgress() {
        const bool shown =
            QTest::qWaitFor([this] { return Form->OpeningCancelButton() != nullptr; }, kPatience);
        EXPECT_TRUE(shown) << "no progress shown";
        return shown ? Form->OpeningCancelButton() : nullptr;
    }

    /// The number of faces in "Opening cancelled after N faces", or -1.
    long CancelledAfter() const {
        const QString text = Form->StatusText(2);
        const QString prefix = QStringLiteral("Opening cancelled after ");
        if (!text.startsWith(prefix) || !text.endsWith(QStringLiteral(" faces"))) return -1;
        bool number = false;
        const long n = text.mid(prefix.size(), text.size() - prefix.size() - 6).toLong(&number);
        return number ? n : -1;
    }

    QRgb ViewCentre() const {
        const QImage view = GrabView();
        return view.pixel(view.width() / 2, view.height() / 2);
    }

    TempFolder files;
    std::string HeldFile;
    std::shared_ptr<THeldText> held;
};

// While the reading waits: the view keeps the model shown before and repaints it at a new size,
// the bar shows a share, other input is dropped. Cancel ends the opening as an error does,
// with what was read and no box, and the next opening works.
TEST_F(OpeningWindowTest, ProgressShowsAndCancelStopsTheReading) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    const QRgb cube = ViewCentre();
    ASSERT_NE(cube, GrabView().pixel(0, 0)) << "the model is not in the middle of the view";
    const QSize size = Form->size();

    WhileHeldOpens([&] {
        QPushButton* cancel = WaitForProgress();
        ASSERT_NE(cancel, nullptr);
        const QProgressBar* bar = Find<QProgressBar>("OpeningBar");
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->value(), 0);
        EXPECT_LT(bar->value(), bar->maximum());
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(cancel->text()), cancel->width());
        // Wholly inside the window, which has its size of design.
        const QRect place(cancel->mapTo(Form.get(), QPoint(0, 0)), cancel->size());
        EXPECT_TRUE(Form->rect().contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();

        Form->resize(size + QSize(40, 30));
        Settle();
        EXPECT_EQ(ViewCentre(), cube) << "the view does not show the model it showed";

        // Input other than Cancel goes nowhere: no mode changes, no menu opens.
        QTest::mouseClick(Find<QToolButton>("wireframeButton"), Qt::LeftButton);
        QTest::keyClick(&Form->View(), Qt::Key_Up);
        QTest::keyClick(Form.get(), Qt::Key_Up);
        QTest::mouseClick(&Form->View(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(Form->Model().Entity->RenderMode, rmSolid);
        EXPECT_EQ(Form->Model().Entity->Rotation, (TVec3{0, 0, 0}));
        EXPECT_TRUE(Form->IsOpening());

        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(Form->IsOpening());
    EXPECT_TRUE(Errors.Messages.empty());
    const long faces = CancelledAfter();
    EXPECT_GE(faces, 0) << Form->StatusText(2).toStdString();
    EXPECT_LT(faces, static_cast<long>(kHeldFaces));
    TViewerModel& model = Form->Model();
    ASSERT_NE(model.Entity, nullptr);
    EXPECT_EQ(static_cast<long>(model.Entity->Faces.size()), faces);
    ASSERT_NE(model.Scene, nullptr);
    EXPECT_FALSE(model.Scene->Active);
    EXPECT_EQ(model.Manipulator, nullptr);
    EXPECT_FALSE(Find<QWidget>("OpeningProgress")->isVisible());

    Open(Sample("cube.dxf"));
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 12u);
    EXPECT_NE(Form->Model().Manipulator, nullptr);
    EXPECT_EQ(ViewCentre(), cube);
}

// Esc stops the reading too; a reload or a second opening asked for meanwhile is ignored.
TEST_F(OpeningWindowTest, EscCancelsAndOtherOpeningsWait) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    WhileHeldOpens([&] {
        ASSERT_NE(WaitForProgress(), nullptr);
        const TOpening* opening = Form->Opening();
        Find<QAction>("actionReload")->trigger();
        Form->OpenDialog.FileName = Sample("torus.dxf");
        Guarded([this] { Form->DoFileOpen(); });
        EXPECT_EQ(Form->Opening(), opening);
        QTest::keyClick(&Form->View(), Qt::Key_Escape);
    });
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_GE(CancelledAfter(), 0) << Form->StatusText(2).toStdString();
    EXPECT_LT(CancelledAfter(), static_cast<long>(kHeldFaces));
}

// The close box stops the reading, then closes the window.
TEST_F(OpeningWindowTest, CloseBoxCancelsThenCloses) {
    Start();
    ShowAndSettle();
    WhileHeldOpens([&] {
        ASSERT_NE(WaitForProgress(), nullptr);
        EXPECT_FALSE(Form->close()); // not yet: the reading stops first
        EXPECT_TRUE(Form->isVisible());
    });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, kPatience));
    EXPECT_TRUE(Errors.Messages.empty());
}

// The file named on the command line is read before the main window shows: a small window of
// its own shows the progress, and its Cancel stops the reading.
TEST_F(OpeningWindowTest, CommandLineOpeningHasAProgressWindowOfItsOwn) {
    QString title;
    WhileHeldOpens(
        [&] {
            QWidget* window = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (w->objectName() == QStringLiteral("OpeningWindow") && w->isVisible())
                            window = w;
                    return window != nullptr;
                },
                kPatience));
            title = window->windowTitle();
            auto* cancel = window->findChild<QPushButton*>(QStringLiteral("OpeningCancel"));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        },
        [&] { Start({HeldFile}); });
    EXPECT_EQ(title, QString::fromUtf8(kApplicationTitle));
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_GE(CancelledAfter(), 0) << Form->StatusText(2).toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("OpeningWindow"));
}

// --- The choice of reading ------------------------------------------------------------------

class ReadingChoiceTest : public ViewerFixture {
protected:
    QAction* Item() const { return Find<QAction>("actionReadAllMeshes"); }
    /// The program run again, with the settings of the run before.
    void Restart(std::vector<std::string> arguments = {}) {
        Colour.reset();
        About.reset();
        Form.reset();
        Start(std::move(arguments));
    }
    TempFolder files;
};

// Off at first; a choice in the menu is remembered and applies from the next opening on.
TEST_F(ReadingChoiceTest, MenuItemIsRememberedAndReadsEveryMeshEntity) {
    const std::string square = files.Write("square.dxf", kPolyfaceSquare);
    Start();
    ShowAndSettle();
    EXPECT_TRUE(Item()->isCheckable());
    EXPECT_FALSE(Item()->isChecked());
    EXPECT_EQ(Item()->text().remove('&'), QString::fromUtf8(kAllMeshesItem));
    Item()->trigger();
    EXPECT_TRUE(Form->Settings().AllMeshes());
    Open(square);
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 2u);
    EXPECT_TRUE(Form->StatusText(2).startsWith(QStringLiteral("2 faces")))
        << Form->StatusText(2).toStdString();

    Restart();
    EXPECT_TRUE(Item()->isChecked());
    Item()->trigger();
    Restart();
    EXPECT_FALSE(Item()->isChecked());
}

// With the item off, a file whose faces only the other reading shows opens empty, and the
// status bar and the view name the item.
TEST_F(ReadingChoiceTest, EmptyReadingNamesTheItem) {
    Start();
    ShowAndSettle();
    Open(files.Write("square.dxf", kPolyfaceSquare));
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 0u);
    const QString hint =
        QStringLiteral("No 3DFACE read; 2 faces in polyface meshes: File > Read all mesh entities");
    EXPECT_EQ(Form->StatusText(2), hint);
    EXPECT_EQ(Find<QLabel>("summaryPanel")->toolTip(), hint);
    // Drawn across the empty view: the view is not one colour.
    const QImage view = GrabView();
    bool uniform = true;
    for (int y = 0; y < view.height() && uniform; ++y)
        for (int x = 0; x < view.width() && uniform; ++x)
            uniform = view.pixel(x, y) == view.pixel(0, 0);
    EXPECT_FALSE(uniform) << "no hint in the view";

    // Gone with the next opening.
    Open(Sample("cube.dxf"));
    EXPECT_EQ(Form->StatusText(2).indexOf(QStringLiteral("Read all mesh")), -1);
}

// `--all-meshes` on the command line reads every mesh entity in that run only.
TEST_F(ReadingChoiceTest, CommandLineChoiceHoldsForTheRun) {
    const std::string square = files.Write("square.dxf", kPolyfaceSquare);
    AllMeshesForThisRun = true;
    Start({square});
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_TRUE(Item()->isChecked());
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 2u);
    EXPECT_FALSE(Form->Settings().AllMeshes());

    AllMeshesForThisRun = false;
    Restart({square});
    EXPECT_FALSE(Item()->isChecked());
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 0u);
}

} // namespace
} // namespace pv::test
