// The File menu's commands in the window: the open dialog with a typed name, Save picture,
// Reload and reload on change, the recent files and the window's remembered place, all with
// settings in a temporary file.
#include "viewer_fixture.h"

#include "viewer/png_image.h"
#include "viewer/snapshot.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>

namespace pv::test {
namespace {

namespace fs = std::filesystem;

// Reads a sample byte for byte, so that a test can write it under a name of its own and later
// replace the content. A sample that cannot be opened gives an empty string.
std::string SampleText(const char* name) {
    std::ifstream in(Sample(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FileCommandsTest : public ViewerFixture {
protected:
    // Runs `open`, which shows a modal file dialog, and meanwhile `act` on the dialog once it
    // shows. Any other box that shows on the way is noted and closed.
    void WithDialog(const std::function<void()>& open,
                    const std::function<void(QFileDialog&)>& act) {
        bool acted = false;
        QTimer timer;
        timer.setInterval(20);
        // The dialog runs its own event loop inside open(), so only a timer can reach it from
        // here. Each tick handles one window at most and then returns, because closing a window
        // may delete others in the list just taken.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible()) continue;
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    OtherBoxes << box->windowTitle() + ": " + box->text();
                    // Closed at once, as a box left open would block open() for good. The tests
                    // see it afterwards in OtherBoxes.
                    box->reject();
                    return;
                }
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && !acted) {
                    // Set before act runs, so that act is called once however often the timer
                    // fires while the dialog is still visible.
                    acted = true;
                    act(*dialog);
                    return;
                }
            }
        });
        timer.start();
        // Returns only when the dialog has closed, so the timer has to be running before this
        // call.
        open();
        timer.stop();
        // Without this check a command that shows no dialog would skip act, and its checks,
        // unnoticed.
        EXPECT_TRUE(acted) << "no file dialog showed";
    }

    // Finds the name field by the object name it has in Qt's own file dialog; a native dialog has
    // no such child, and the assertion then stops here.
    static void Type(QFileDialog& dialog, const QString& name) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // QFileDialog makes accept() protected while QDialog has it public. It is virtual, so the
        // call through the base still runs the file dialog's own handling of the typed name.
        static_cast<QDialog&>(dialog).accept();
    }

    // Caption and text of each message box that WithDialog closed, in the order they showed.
    QStringList OtherBoxes;
    TempFolder files;
};

TEST_F(FileCommandsTest, TypedMissingNameReachesTheProgramsBox) {
    Start();
    ShowAndSettle();
    const QString missing = QString::fromStdString(files.Path("missing.dxf"));
    WithDialog([&] { Find<QAction>("actionOpen")->trigger(); },
               [&](QFileDialog& d) { Type(d, missing); });
    // Empty means that the dialog did not refuse the missing file with a box of its own, but
    // passed the name on to the program, which reports it.
    EXPECT_EQ(OtherBoxes, QStringList());
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"File not found."}));
    // The name is kept although the opening failed.
    EXPECT_EQ(Form->OpenDialog.FileName, missing.toStdString());
}

TEST_F(FileCommandsTest, OpenDialogStartsAtTheFileOpenedLast) {
    const std::string cube = files.Write("cube.dxf", SampleText("cube.dxf"));
    Start({cube}); // opened from the command line
    ShowAndSettle();
    QString folder, name;
    WithDialog([&] { QTest::mouseClick(Find<QToolButton>("openButton"), Qt::LeftButton); },
               [&](QFileDialog& d) {
                   // Only looked at, then cancelled, so the checks below see what the dialog
                   // offered and no second opening takes place.
                   folder = d.directory().absolutePath();
                   name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                   static_cast<QDialog&>(d).reject();
               });
    EXPECT_EQ(fs::path(folder.toStdString()), fs::path(cube).parent_path());
    EXPECT_EQ(name, "cube.dxf");
    EXPECT_TRUE(Errors.Messages.empty());
}

// The picture is what the view shows, at its size, and the same as the snapshot of the same
// settings.
TEST_F(FileCommandsTest, SavedPictureEqualsTheSnapshot) {
    Start();
    ShowAndSettle();
    EXPECT_FALSE(Find<QAction>("actionSavePicture")->isEnabled());
    const std::string model = files.Write("house.dxf", SampleText("house.dxf"));
    Open(model);
    ASSERT_TRUE(Find<QAction>("actionSavePicture")->isEnabled());
    // The drag, the wireframe mode and the two colour edits move the view away from its starting
    // state, so that a setting missing from the picture would show up in the comparison.
    QTest::mousePress(&Form->View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&Form->View(), QPoint(100, 101));
    QTest::mouseMove(&Form->View(), QPoint(140, 80));
    QTest::mouseRelease(&Form->View(), Qt::LeftButton, {}, QPoint(140, 80));
    Find<QAction>("actionWireframe")->trigger();
    // Fields 1 to 3 are the background's red, green and blue, fields 4 to 6 the model's. Setting 1
    // and 4 gives the colours 0, 153, 204 and 255, 170, 210 used below.
    Form->ColourEdit(1)->setText("0");
    Form->ColourEdit(4)->setText("255");

    // Through the dialog, which offers the model's name with ".png" beside it.
    QString offered;
    WithDialog([&] { Find<QAction>("actionSavePicture")->trigger(); },
               [&](QFileDialog& d) {
                   offered = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                   // Typed without an extension; the file is expected as view.png, so ".png" has
                   // to be added on the way.
                   Type(d, QString::fromStdString(files.Path("view")));
               });
    EXPECT_EQ(offered, "house.png");
    const std::string written = files.Path("view.png");
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(Form->StatusText(2), QString::fromStdString("Picture saved: " + written));
    const TRgbImage picture = ReadPng(written);
    // The size in device pixels counts, which differs from the widget's logical size on a scaled
    // screen.
    EXPECT_EQ(picture.Width, Form->View().PixelWidth());
    EXPECT_EQ(picture.Height, Form->View().PixelHeight());

    // Rotation and depth are taken from the live model, while mode and colours are written out, so
    // a menu command or colour field without effect fails the comparison too.
    SnapshotOptions options;
    options.File = model;
    options.Width = picture.Width;
    options.Height = picture.Height;
    options.Mode = rmWireframe;
    options.Rotation = Form->Model().Entity->Rotation;
    options.Z = Form->Model().Entity->Position.z;
    options.Background = TRgb{0, 153, 204};
    options.Colour = TRgb{255, 170, 210};
    EXPECT_TRUE(picture.Pixels == RenderSnapshot(options).Pixels);

    // The view goes on drawing in its own context afterwards.
    const std::uint64_t before = Frames();
    QTest::keyClick(&Form->View(), Qt::Key_Up);
    // One key press must give exactly one new frame: none would mean the view has stopped drawing,
    // more would mean needless repaints.
    EXPECT_EQ(Frames() - before, 1u);
    EXPECT_TRUE(Near(GrabView().pixel(3, 3), 0, 153, 204));
    EXPECT_TRUE(Errors.Messages.empty());

    // A name that cannot be written is reported, and nothing is left behind.
    Guarded([&] { Form->SavePicture(files.Path("no-folder/view.png")); });
    // Guarded turns the exception into a recorded message. It ends in a quote, which gets no full
    // stop.
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"Cannot write '" +
                                                         files.Path("no-folder/view.png") + "'"}));
    EXPECT_FALSE(fs::exists(files.Path("no-folder")));
}

TEST_F(FileCommandsTest, ReloadReadsTheFileAgainAndKeepsTheView) {
    Start();
    ShowAndSettle();
    EXPECT_FALSE(Find<QAction>("actionReload")->isEnabled());
    const std::string model = files.Write("model.dxf", SampleText("cube.dxf"));
    Open(model);
    // Rotation, fit, mode, colours and a held axis are all changed first, because a reload that
    // fell back to the defaults would otherwise pass.
    QTest::keyClick(&Form->View(), Qt::Key_Right);
    Find<QAction>("actionFit")->trigger();
    Find<QAction>("actionPoints")->trigger();
    Form->ColourEdit(2)->setText("99");
    Form->ColourEdit(6)->setText("7");
    QTest::mouseClick(Find<QToolButton>("holdRotY"), Qt::LeftButton);
    // Taken before the file is rewritten, as the reference for the state after the reload.
    const TViewState before = Form->Model().ViewState();

    files.Write("model.dxf", SampleText("house.dxf"));
    Find<QAction>("actionReload")->trigger();
    EXPECT_TRUE(Errors.Messages.empty());
    // Fetched after the reload, so that it refers to the model now shown and not to one that was
    // replaced.
    const Tentity& entity = *Form->Model().Entity;
    EXPECT_EQ(entity.Faces.size(), 16u);
    EXPECT_EQ(entity.Rotation, before.Rotation);
    EXPECT_EQ(entity.Position, before.Position);
    EXPECT_EQ(entity.ViewScale, before.ViewScale);
    EXPECT_EQ(entity.RenderMode, rmPoints);
    // Only field 6 was edited, so blue goes from 210 to 7 while red and green keep 120 and 170.
    EXPECT_EQ(entity.Colour, (TRgb{120, 170, 7}));
    EXPECT_EQ(Form->Model().Scene->Background[1], before.Background[1]);
    EXPECT_TRUE(Find<QAction>("actionPoints")->isChecked());
    EXPECT_TRUE(Find<QToolButton>("pointsButton")->isChecked());
    EXPECT_TRUE(Find<QToolButton>("holdRotY")->isChecked());
    // The pressed button and the manipulator's block must agree, or the button would show a hold
    // that has no effect.
    EXPECT_TRUE(Form->Model().Manipulator->Blocked[msRotationY]);
    EXPECT_EQ(Form->ColourEdit(2)->text(), "99");
    EXPECT_EQ(Form->ColourEdit(6)->text(), "7");
    EXPECT_EQ(Form->StatusText(2), "16 faces, 10 points read");
}

// Reloading on change: a rewritten file, one replaced by a rename, and one that no longer
// reads, which leaves the model shown and says so in the status bar.
TEST_F(FileCommandsTest, ReloadOnChangeFollowsTheFile) {
    Start();
    ShowAndSettle();
    EXPECT_FALSE(Find<QAction>("actionReloadOnChange")->isChecked());
    Find<QAction>("actionReloadOnChange")->trigger();
    EXPECT_TRUE(Form->Settings().ReloadOnChange());
    const std::string model = files.Write("model.dxf", SampleText("cube.dxf"));
    Open(model);
    QTest::keyClick(&Form->View(), Qt::Key_Down);
    // Looks the entity up on each call, since a reload may put another one in its place.
    auto faces = [&] { return Form->Model().Entity->Faces.size(); };

    files.Write("model.dxf", SampleText("house.dxf"));
    // The change is noticed through the event loop, so the test has to wait for it. The later
    // steps build on this model, hence the assertion.
    ASSERT_TRUE(QTest::qWaitFor([&] { return faces() == 16; }, kPatience));
    // The one Down key press gave 5 on the x axis, and the reload has to keep it.
    EXPECT_EQ(Form->Model().Entity->Rotation, (TVec3{5, 0, 0}));
    // The manipulator must point at the entity now shown, or mouse and keys would no longer move
    // what is seen.
    EXPECT_EQ(Form->Model().Manipulator->Target, Form->Model().Entity.get());
    EXPECT_EQ(Form->StatusText(2), "16 faces, 10 points read");

    // Saved as editors do: a new file renamed over the old one.
    const std::string fresh = files.Write("model.dxf.new", SampleText("cylinder.dxf"));
    // The name now belongs to a different file, so following only the old file itself would miss
    // the change.
    fs::rename(fresh, model);
    ASSERT_TRUE(QTest::qWaitFor([&] { return faces() == 128; }, kPatience));

    Tentity* shown = Form->Model().Entity.get();
    files.Write("model.dxf", BrokenDxf());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Form->StatusText(2).startsWith("Not reloaded"); }, kPatience));
    EXPECT_EQ(Form->StatusText(2), "Not reloaded: 'abc' is not a valid integer value.");
    // The very same object, not an equal copy: the failed reading must not have touched the model
    // shown.
    EXPECT_EQ(Form->Model().Entity.get(), shown);
    EXPECT_EQ(faces(), 128u);
    // A failed automatic reload speaks through the status bar only and raises no error.
    EXPECT_TRUE(Errors.Messages.empty());

    // Off: changes are left alone.
    Find<QAction>("actionReloadOnChange")->trigger();
    EXPECT_FALSE(Form->Settings().ReloadOnChange());
    files.Write("model.dxf", SampleText("cube.dxf"));
    // Nothing signals that a reload did not happen, so a fixed time is given for a wrong one to
    // show up. The cylinder's 128 faces must remain.
    QTest::qWait(600);
    EXPECT_EQ(faces(), 128u);
}

TEST_F(FileCommandsTest, RecentFilesAreRememberedNewestFirst) {
    Start();
    ShowAndSettle();
    EXPECT_FALSE(Find<QMenu>("recentMenu")->isEnabled());
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i)
        names.push_back(files.Write("m" + std::to_string(i) + ".dxf", SampleText("cube.dxf")));
    for (const std::string& name : names)
        Open(name);
    // Opening m3 again moves it to the front instead of listing it twice. From m0 to m6 this
    // leaves 3, 6, 5, 4, 2, 1: the list holds six, so m0 drops out.
    Open(names[3]);
    Open(files.Path("missing.dxf")); // never opened: not listed
    // Removes the missing file's message, so that the last check sees only errors raised after
    // this point.
    Errors.Messages.clear();
    const QStringList expected = {
        QString::fromStdString(names[3]), QString::fromStdString(names[6]),
        QString::fromStdString(names[5]), QString::fromStdString(names[4]),
        QString::fromStdString(names[2]), QString::fromStdString(names[1])};
    EXPECT_EQ(Form->RecentFiles(), expected);
    EXPECT_EQ(TSettings::IniFile(SettingsFile())->RecentFiles(), expected); // on the disk

    // A new window reads them back; a file gone since shows, disabled.
    Form->close();
    fs::remove(names[5]);
    Start();
    QMenu* menu = Find<QMenu>("recentMenu");
    // Stands in for the user opening the menu; the entries are read only after this signal.
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i]->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(expected[i]));
        // Entry 2 is names[5], the file removed above.
        EXPECT_EQ(items[i]->isEnabled(), i != 2) << i;
    }
    // Entry 4 is names[2]; opening it from the menu must also move it to the front of the list.
    items[4]->trigger();
    EXPECT_EQ(Form->OpenDialog.FileName, names[2]);
    EXPECT_TRUE(Form->Model().HasManipulator());
    EXPECT_EQ(Form->RecentFiles().front(), QString::fromStdString(names[2]));
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(FileCommandsTest, WindowPlaceAndReloadChoiceAreRemembered) {
    Start();
    ShowAndSettle();
    Find<QAction>("actionReloadOnChange")->trigger();
    Form->move(300, 200);
    Form->resize(760, 600);
    // The window system may apply a new size later, so the test waits before it relies on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == QSize(760, 600); }, kPatience));
    Settle();
    // Read back rather than taken as 300, 200, because a window manager may place the window
    // elsewhere.
    const QPoint place = Form->pos();
    Form->close();

    Start();
    EXPECT_EQ(Form->pos(), place);
    EXPECT_EQ(Form->size(), QSize(760, 600));
    EXPECT_TRUE(Find<QAction>("actionReloadOnChange")->isChecked());

    // A place off the screen of today comes back onto it.
    Form->close();
    // Written once the window is closed, so that nothing it stores can replace this rectangle. It
    // lies far to the right and above the top edge.
    TSettings::IniFile(SettingsFile())->SetWindowRect(QRect(5000, -400, 760, 600));
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(QRect(Form->pos(), Form->size())))
        << Form->x() << ", " << Form->y();
    // The window is moved back, not shrunk.
    EXPECT_EQ(Form->size(), QSize(760, 600));
}

} // namespace
} // namespace pv::test
