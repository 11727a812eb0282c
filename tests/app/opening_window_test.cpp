// The window while a file is read on a thread of its own: it stays alive and repaints, shows
// the share read with a Cancel button, takes no other input; Cancel, Esc and the close box
// stop the reading, which ends like an opening broken off, without an error box. And the
// choice of reading: File > "Read all mesh entities", remembered or set for one run, and the
// hint that names it when a file holds faces only the other reading shows.
#include "app/drawing_colours_item.h"
#include "held_source.h"
#include "viewer_fixture.h"

#include "viewer/mesh_summary.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pv::test {
namespace {

constexpr std::size_t kHeldFaces = 40000;

class OpeningWindowTest : public ViewerFixture {
protected:
    OpeningWindowTest() {
        std::string faces;
        for (std::size_t i = 0; i < kHeldFaces / 2; ++i)
            faces += DxfFace(static_cast<double>(i), 0, 1);
        HeldText = DxfFile(faces);
        HeldFile = files.Write("held.dxf", HeldText);
        held = std::make_shared<THeldText>(HeldText, 64 << 10);
        // The held file comes through the held source, and so does the next opening of a file
        // named to HoldNextOpeningOf; every other file comes from the disk.
        OpenSource = [this](const std::string& name) -> std::unique_ptr<ByteSource> {
            if (name == HeldFile) return std::make_unique<THeldSource>(held, true);
            if (name == heldOnce) {
                heldOnce.clear();
                return std::make_unique<THeldSource>(held, true);
            }
            return std::make_unique<FileSource>(name);
        };
    }

    /// The next opening of `file` reads what it holds now, in small pieces held back as the
    /// held file's are.
    void HoldNextOpeningOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        held = std::make_shared<THeldText>(std::string(std::istreambuf_iterator<char>(in), {}), 16);
        heldOnce = file;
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

    bool SaysCancelled() const {
        return Form->StatusText(2) == QStringLiteral("Opening cancelled");
    }

    QRgb ViewCentre() const {
        const QImage view = GrabView();
        return view.pixel(view.width() / 2, view.height() / 2);
    }

    TempFolder files;
    std::string HeldText, HeldFile;
    std::shared_ptr<THeldText> held;
    std::string heldOnce; ///< set on the test's thread before the opening that takes it
};

// While the reading waits: the view keeps the model shown before and repaints it at a new size,
// the bar shows a share, other input is dropped. Cancel ends the opening without a box and
// keeps the model shown before, with its view; the next opening works.
// While a file is read, the last opening's result leaves the status bar and the view shows
// a busy cursor; both come back to normal when the opening ends.
TEST_F(OpeningWindowTest, ReadingClearsTheLastResultAndShowsABusyCursor) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    ASSERT_EQ(Form->StatusText(2), "12 faces, 8 points read");
    WhileHeldOpens([&] {
        EXPECT_EQ(Form->StatusText(2), "");
        EXPECT_EQ(Form->View().cursor().shape(), Qt::BusyCursor);
    });
    EXPECT_EQ(Form->View().cursor().shape(), Qt::ArrowCursor);
    EXPECT_NE(Form->StatusText(2), "");
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(OpeningWindowTest, ProgressShowsAndCancelStopsTheReading) {
    Start();
    ShowAndSettle();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), kPatience));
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
    EXPECT_TRUE(SaysCancelled()) << Form->StatusText(2).toStdString();
    TViewerModel& model = Form->Model();
    ASSERT_NE(model.Entity, nullptr);
    EXPECT_EQ(model.Entity->Faces.size(), 12u);
    ASSERT_NE(model.Scene, nullptr);
    EXPECT_TRUE(model.Scene->Active);
    EXPECT_NE(model.Manipulator, nullptr);
    EXPECT_FALSE(Find<QWidget>("OpeningProgress")->isVisible());
    Settle();
    EXPECT_EQ(ViewCentre(), cube) << "the model shown before is gone";
    // The keyboard is the view's again, not the Cancel button's neighbour's.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Form->ViewHasKeyboard(); }, kPatience));
    // F5 reads the file shown, not the one whose opening was cancelled.
    Find<QAction>("actionReload")->trigger();
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 12u);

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
    EXPECT_TRUE(SaysCancelled()) << Form->StatusText(2).toStdString();
    EXPECT_EQ(Form->Model().Entity->Faces.size(), 12u);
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
    EXPECT_TRUE(SaysCancelled()) << Form->StatusText(2).toStdString();
    EXPECT_EQ(Form->Model().Entity, nullptr);
    // The progress window stands in for the main window until that one shows its view:
    // finished, with nothing left to cancel.
    const auto standIn = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("OpeningWindow")) return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_NE(standIn(), nullptr);
    EXPECT_FALSE(standIn()->findChild<QPushButton*>(QStringLiteral("OpeningCancel"))->isEnabled());
    ShowAndSettle();
    EXPECT_EQ(standIn(), nullptr);
}

// --- Reloads and changes of the watched file during an opening --------------------------------

std::string TextOf(const char* sample) {
    std::ifstream in(Sample(sample), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ReloadWhileOpeningTest : public OpeningWindowTest {
protected:
    /// Starts with reload on change (`onChange`) or without, and `model.dxf` (the cube) shown.
    void StartWithModel(bool onChange = true) {
        held = std::make_shared<THeldText>(HeldText, 64 << 10);
        Start();
        ShowAndSettle();
        if (Find<QAction>("actionReloadOnChange")->isChecked() != onChange)
            Find<QAction>("actionReloadOnChange")->trigger();
        Model = files.Write("model.dxf", TextOf("cube.dxf"));
        Open(Model);
        ASSERT_EQ(Faces(), 12u);
    }
    std::size_t Faces() const { return Form->Model().Entity->Faces.size(); }
    /// Long enough for the watch to report a change (its quiet spell is 300 ms).
    static void LetTheWatchSeeIt() { QTest::qWait(900); }

    std::string Model;
};

// The shown file changes while another file is being opened: when that opening is cancelled,
// the shown model is read again at its end; when it succeeds, the change no longer matters.
TEST_F(ReloadWhileOpeningTest, ChangeOfTheShownFileDuringAnotherOpening) {
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "finished");
        StartWithModel();
        WhileHeldOpens([&] {
            ASSERT_NE(WaitForProgress(), nullptr);
            files.Write("model.dxf", TextOf("house.dxf"));
            LetTheWatchSeeIt();
            if (cancel) QTest::keyClick(&Form->View(), Qt::Key_Escape);
        });
        if (cancel) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return Faces() == 16; }, kPatience))
                << "the change seen during the opening was lost";
        } else {
            EXPECT_EQ(Faces(), kHeldFaces);
            LetTheWatchSeeIt();
            EXPECT_EQ(Faces(), kHeldFaces);
        }
        EXPECT_TRUE(Errors.Messages.empty());
        Colour.reset();
        About.reset();
        Form.reset();
    }
}

// The shown file changes while F5 reads it: what was read is not the file as it now stands,
// so the model stays, and the change is acted on when the reading has ended.
TEST_F(ReloadWhileOpeningTest, ChangeDuringAReloadIsReadAfterIt) {
    StartWithModel();
    HoldNextOpeningOf(Model);
    WhileHeldOpens(
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Form->IsOpening(); }, kPatience));
            files.Write("model.dxf", TextOf("house.dxf"));
            LetTheWatchSeeIt();
        },
        [&] { Find<QAction>("actionReload")->trigger(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return Faces() == 16; }, kPatience))
        << Form->StatusText(2).toStdString();
    EXPECT_TRUE(Errors.Messages.empty());
}

// The main window's close box during a reading that a change started: the reading stops and
// the window closes.
TEST_F(ReloadWhileOpeningTest, CloseBoxDuringAReloadOnChange) {
    StartWithModel();
    files.Write("model.dxf", TextOf("house.dxf"));
    HoldNextOpeningOf(Model);
    held->Allow(3);
    // The opening waits in an event loop of its own, where this timer finds it.
    bool closed = false;
    QTimer whileOpen;
    whileOpen.setInterval(20);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        if (closed || !Form->IsOpening()) return;
        closed = true;
        EXPECT_FALSE(Form->close());
        held->Allow(SIZE_MAX);
    });
    whileOpen.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, kPatience))
        << "the close box was swallowed";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Errors.Messages.empty());
}

// A reload that fails keeps the model shown and says why; F5 also shows the error in the box,
// a change of the file does not. A file that lost its end (cut short, or still being written)
// is no reason for a box, and a change that makes it whole again is read.
TEST_F(ReloadWhileOpeningTest, AFailedReloadKeepsTheShownModel) {
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Spoil;
        bool OnChange;
        const char* Status;
        std::vector<std::string> Box;
    };
    const std::string cube = TextOf("cube.dxf");
    const auto remove = [](const std::string& file) { std::filesystem::remove(file); };
    const auto empty = [&](const std::string&) { files.Write("model.dxf", ""); };
    const auto half = [&](const std::string&) {
        files.Write("model.dxf", cube.substr(0, cube.find("3DFACE", cube.size() / 2)));
    };
    const TCase cases[] = {
        {"F5, deleted", remove, false, "Not reloaded: File not found.", {"File not found."}},
        {"F5, emptied", empty, false, "Not reloaded: the file ends early", {}},
        {"F5, half written", half, false, "Not reloaded: the file ends early", {}},
        {"change, emptied", empty, true, "Not reloaded: the file ends early", {}},
        {"change, half written", half, true, "Not reloaded: the file ends early", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartWithModel(c.OnChange);
        const Tentity* shown = Form->Model().Entity.get();
        const QRgb centre = ViewCentre();
        c.Spoil(Model);
        if (c.OnChange) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return Form->StatusText(2).startsWith("Not reloaded"); }, kPatience));
        } else {
            Find<QAction>("actionReload")->trigger();
        }
        EXPECT_EQ(Form->StatusText(2).toStdString(), c.Status);
        EXPECT_EQ(Errors.Messages, c.Box);
        EXPECT_EQ(Form->Model().Entity.get(), shown);
        EXPECT_NE(Form->Model().Manipulator, nullptr);
        Settle();
        EXPECT_EQ(ViewCentre(), centre);
        if (c.OnChange) {
            files.Write("model.dxf", TextOf("house.dxf"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return Faces() == 16; }, kPatience));
        }
        Errors.Messages.clear();
        Colour.reset();
        About.reset();
        Form.reset();
    }
}

// A model read again on change takes the place of one that showed a hint across the view:
// the hint goes with it.
TEST_F(ReloadWhileOpeningTest, HintGoesWithAReloadOnChange) {
    Start();
    ShowAndSettle();
    Find<QAction>("actionReloadOnChange")->trigger();
    Model = files.Write("model.dxf", kPolyfaceSquare);
    Open(Model);
    ASSERT_FALSE(Form->View().OverlayText().isEmpty());
    files.Write("model.dxf", TextOf("cube.dxf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Faces() == 12; }, kPatience));
    EXPECT_TRUE(Form->View().OverlayText().isEmpty());
    EXPECT_EQ(Form->StatusText(2), "12 faces, 8 points read");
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
    EXPECT_EQ(Find<QLabel>("summaryPanel")->toolTip(), "<p>" + hint.toHtmlEscaped() + "</p>");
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

// `--drawing-colours`: the faces have the drawing's colours, and the object colour edits,
// disabled and saying why, recolour nothing; the background edits still work.
TEST_F(ReadingChoiceTest, TheDrawingsColoursForTheRun) {
    const std::string red = files.Write(
        "red.dxf", DxfFile("0\r\n3DFACE\r\n62\r\n1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
                           "11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n12\r\n1\r\n22\r\n1\r\n32\r\n0\r\n"
                           "13\r\n1\r\n23\r\n1\r\n33\r\n0\r\n"));
    DrawingColoursForThisRun = true;
    Start({red});
    EXPECT_TRUE(Errors.Messages.empty());
    ASSERT_EQ(Form->Model().Entity->Faces.size(), 1u);
    EXPECT_EQ(Form->Model().Entity->Faces[0].Colour, (TRgb{255, 0, 0}));
    QLineEdit* const objectRed = Find<QLineEdit>("objectRed");
    EXPECT_FALSE(objectRed->isEnabled());
    EXPECT_EQ(objectRed->toolTip().toStdString(), kObjectColourOffTip);
    objectRed->setText(QStringLiteral("7"));
    EXPECT_EQ(Form->Model().Entity->Faces[0].Colour, (TRgb{255, 0, 0}));
    Find<QLineEdit>("backgroundRed")->setText(QStringLiteral("0"));
    EXPECT_EQ(Form->Model().Scene->Background[0], 0.0f);

    DrawingColoursForThisRun = false;
    Restart({red});
    EXPECT_TRUE(Find<QLineEdit>("objectRed")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("objectRed")->toolTip().toStdString(), "Object red, 0 to 255");
    EXPECT_EQ(Form->Model().Entity->Faces[0].Colour, (TRgb{120, 170, 210}));
}

// View > "Drawing's colours" reads the shown file again at once, keeping the view, and is
// remembered; a reading that fails keeps the shown model and returns the item. "Read all mesh
// entities" reads the shown file again the same way.
TEST_F(ReadingChoiceTest, ChangingAReadingItemReadsTheShownFileAgain) {
    const std::string red = files.Write(
        "red.dxf", DxfFile("0\r\n3DFACE\r\n62\r\n1\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
                           "11\r\n1\r\n21\r\n0\r\n31\r\n0\r\n12\r\n1\r\n22\r\n1\r\n32\r\n0\r\n"
                           "13\r\n1\r\n23\r\n1\r\n33\r\n0\r\n"));
    Start();
    ShowAndSettle();
    Open(red);
    QAction* const item = Find<QAction>("actionDrawingColours");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->text(), QStringLiteral("Drawing's colours"));
    const auto colour = [&] { return Form->Model().Entity->Faces[0].Colour; };
    EXPECT_EQ(colour(), (TRgb{120, 170, 210}));
    Form->Model().Entity->Rotation = {30, 0, 0};

    item->trigger();
    Settle();
    EXPECT_EQ(colour(), (TRgb{255, 0, 0}));
    EXPECT_EQ(Form->Model().Entity->Rotation, (TVec3{30, 0, 0})); // the view is kept
    EXPECT_TRUE(Form->Settings().DrawingColours());
    EXPECT_FALSE(Find<QLineEdit>("objectRed")->isEnabled());

    // A reading that fails: the model stays, and so does the item.
    Tentity* const shown = Form->Model().Entity.get();
    files.Write("red.dxf", BrokenDxf());
    item->trigger();
    Settle();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(Form->Model().Entity.get(), shown);
    EXPECT_EQ(colour(), (TRgb{255, 0, 0}));
    EXPECT_TRUE(Form->Settings().DrawingColours());
    EXPECT_FALSE(Find<QLineEdit>("objectRed")->isEnabled());
    Find<QAction>("actionReadAllMeshes")->trigger();
    Settle();
    EXPECT_FALSE(Find<QAction>("actionReadAllMeshes")->isChecked());
    EXPECT_FALSE(Form->Settings().AllMeshes());
    EXPECT_EQ(Form->Model().Entity.get(), shown);
    Errors.Messages.clear();

    Restart();
    EXPECT_TRUE(Find<QAction>("actionDrawingColours")->isChecked());
}

} // namespace
} // namespace pv::test
