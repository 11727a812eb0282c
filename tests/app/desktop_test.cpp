// The window among the other windows of a desktop: where the keyboard goes when a dialog
// closes, how the dialogs stand to the main window, where the window opens. The same tests run
// on a bare X server and again under a window manager (POLYVANE_WINDOW_MANAGER names it), which
// then decides activation, stacking and the buttons of each frame.
#include "viewer_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QWindow>

#include <cstdlib>
#include <functional>

namespace pv::test {
namespace {

bool UnderWindowManager() {
    return std::getenv("POLYVANE_WINDOW_MANAGER") != nullptr;
}

/// An X property of a window as xprop prints it.
QString XProperty(WId window, const char* property) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(property)});
    xprop.waitForFinished(10000);
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

class DesktopTest : public ViewerFixture {
protected:
    /// Waits until the view has the keyboard, and shows that the keys reach it: Right turns
    /// the model as a drag to the right does.
    void ExpectKeysReachTheView() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return Form->ViewHasKeyboard(); }, kPatience))
            << "the keyboard is with "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : std::string("no widget"));
        if (!Form->Model().Entity) return;
        const TVec3 before = Form->Model().Entity->Rotation;
        // Where the keys go: the widget with the focus, or the view's own window.
        const auto press = [](Qt::Key key) {
            if (QWidget* widget = QApplication::focusWidget())
                QTest::keyClick(widget, key);
            else
                QTest::keyClick(QGuiApplication::focusWindow(), key);
        };
        press(Qt::Key_Right);
        EXPECT_NE(Form->Model().Entity->Rotation, before);
        const QString red = Form->ColourEdit(1)->text();
        press(Qt::Key_Backspace);
        EXPECT_EQ(Form->ColourEdit(1)->text(), red) << "a key went into an edit";
    }

    QWidget* FocusMark() const { return Find<QWidget>("viewFocusMark"); }
    ::testing::AssertionResult MarkShows() const {
        if (QTest::qWaitFor([this] { return FocusMark()->isVisible(); }, kPatience))
            return ::testing::AssertionSuccess();
        const QWidget* widget = QApplication::focusWidget();
        return ::testing::AssertionFailure()
               << "no mark: window active " << Form->isActiveWindow() << ", view has keys "
               << Form->ViewHasKeyboard() << ", focus widget "
               << (widget ? widget->objectName().toStdString() : "none") << ", mark parent shown "
               << FocusMark()->parentWidget()->isVisible() << ", mark hidden "
               << FocusMark()->isHidden();
    }

    /// Shows the main window and makes it the active one, as a window manager does with a new
    /// window (a bare X server activates none).
    void ShowActive() {
        ShowAndSettle();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get(), kPatience));
    }
};

// Start-up, then each dialog closing in each of its ways, hands the keyboard back to the view,
// and the mark shows it.
TEST_F(DesktopTest, TheViewHasTheKeyboardAfterEveryDialog) {
    Start({Sample("cube.dxf")});
    ShowActive();
    ExpectKeysReachTheView();
    EXPECT_TRUE(MarkShows());

    struct Case {
        const char* name;
        std::function<QDialog*()> open;
        const char* button;
    };
    const Case cases[] = {
        {"About, OK",
         [this] {
             Form->onAbout();
             return static_cast<QDialog*>(About.get());
         },
         "okButton"},
        {"Colour, OK",
         [this] {
             Form->onColour();
             return static_cast<QDialog*>(Colour.get());
         },
         "okButton"},
        {"Colour, Cancel",
         [this] {
             Form->onColour();
             return static_cast<QDialog*>(Colour.get());
         },
         "cancelButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog* dialog = c.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kPatience));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, kPatience));
        EXPECT_FALSE(FocusMark()->isVisible()) << "the mark shows while a dialog has the keys";
        auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible());
        ExpectKeysReachTheView();
        EXPECT_TRUE(MarkShows());
    }
}

// An edit the user clicked into keeps the keyboard when a dialog closes over it.
TEST_F(DesktopTest, AChosenEditKeepsTheKeyboard) {
    Start({Sample("cube.dxf")});
    ShowActive();
    QLineEdit* edit = Form->ColourEdit(2);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, kPatience));
    EXPECT_FALSE(Form->ViewHasKeyboard());
    EXPECT_FALSE(FocusMark()->isVisible());

    Form->onAbout();
    ASSERT_TRUE(QTest::qWaitFor([&] { return About->isActiveWindow(); }, kPatience));
    QTest::mouseClick(About->findChild<QAbstractButton*>(QStringLiteral("okButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->isActiveWindow(); }, kPatience));
    QTest::qWait(50); // the view would take the keyboard on the next round of events
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(Form->ViewHasKeyboard());
}

// About and Colour are the main window's own windows: transient for it, with neither minimise
// nor maximise; their commands bring a minimised one back; the colour dialog stays above the
// main window while the user works in that.
TEST_F(DesktopTest, DialogsBelongToTheMainWindow) {
    Start({Sample("cube.dxf")});
    ShowAndSettle();
    struct Case {
        const char* name;
        QDialog* dialog;
        std::function<void()> command;
    };
    const Case cases[] = {{"About", About.get(), [this] { Form->onAbout(); }},
                          {"Colour", Colour.get(), [this] { Form->onColour(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.command();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog, kPatience));
        const Qt::WindowFlags flags = c.dialog->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        ASSERT_NE(c.dialog->windowHandle(), nullptr);
        EXPECT_EQ(c.dialog->windowHandle()->transientParent(), Form->windowHandle());
        // The hints the window manager gets (_MOTIF_WM_HINTS: flags, functions, decorations)
        // ask for neither minimise nor maximise. Some window managers offer minimise on
        // every window whatever the hints say (openbox does): the command brings it back.
        const QStringList motif =
            XProperty(c.dialog->winId(), "_MOTIF_WM_HINTS").section('=', 1).split(',');
        ASSERT_GE(motif.size(), 3);
        const unsigned functions = motif[1].trimmed().toUInt(nullptr, 16);
        constexpr unsigned kMinimise = 0x8, kMaximise = 0x10, kClose = 0x20;
        EXPECT_EQ(functions & (kMinimise | kMaximise), 0u) << functions;
        EXPECT_NE(functions & kClose, 0u) << functions;
        if (UnderWindowManager()) {
            const QString transientFor = XProperty(c.dialog->winId(), "WM_TRANSIENT_FOR");
            EXPECT_TRUE(transientFor.contains(QStringLiteral("0x%1").arg(Form->winId(), 0, 16)))
                << transientFor.toStdString();
            const QString actions = XProperty(c.dialog->winId(), "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_FALSE(actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")))
                << actions.toStdString();
        }

        // Minimised all the same (a window manager's key, a task bar): the command brings it back.
        c.dialog->showMinimized();
        QTest::qWait(100);
        c.command();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return c.dialog->isVisible() && !c.dialog->isMinimized(); }, kPatience));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(c.dialog, kPatience));
        c.dialog->hide();
    }

    if (!UnderWindowManager()) return; // on a bare X server, stacking is the programs' own
    Form->onColour();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Colour.get(), kPatience));
    // The user brings the main window to the front (a click on it: the window manager may
    // refuse a program's own request for the focus).
    Form->raise();
    QTest::qWait(200);
    // The window manager's stacking, bottom to top: the dialog's window comes after the main
    // window's.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    xprop.waitForFinished(10000);
    const QString stacking = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const auto at = [&](WId id) { return stacking.indexOf(QStringLiteral("0x%1").arg(id, 0, 16)); };
    ASSERT_GE(at(Form->winId()), 0) << stacking.toStdString();
    EXPECT_GT(at(Colour->winId()), at(Form->winId())) << stacking.toStdString();
}

// The remembered place is kept inside the screen, however it was left: off the screen, larger
// than it. The window opens where its frame is wholly on the screen.
TEST_F(DesktopTest, TheRememberedPlaceIsClampedToTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect remembered[] = {
        QRect(screen.right() + 500, screen.bottom() + 400, 700, 500),
        QRect(-2000, -1500, 700, 500),
        QRect(10, 10, screen.width() * 3, screen.height() * 3),
    };
    for (const QRect& r : remembered) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .toStdString());
        TSettings::IniFile(SettingsFile())->SetWindowRect(r);
        Start();
        ShowAndSettle();
        const QRect placed = Form->frameGeometry();
        EXPECT_TRUE(screen.contains(placed))
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
            << " on " << screen.width() << "x" << screen.height();
        Form->close();
    }
}

// A maximised window comes back maximised, and restores to the size it had before.
TEST_F(DesktopTest, TheMaximisedStateIsRemembered) {
    const QRect normal(60, 50, 640, 480);
    TSettings::IniFile(SettingsFile())->SetWindowRect(normal);
    Start();
    ShowAndSettle();
    const QSize normalSize = Form->size();
    Form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->isMaximized(); }, kPatience));
    Settle();
    Form->close();
    EXPECT_TRUE(TSettings::IniFile(SettingsFile())->WindowMaximized());
    EXPECT_EQ(TSettings::IniFile(SettingsFile())->WindowRect().value().size(), normalSize);

    Start();
    ShowAndSettle();
    EXPECT_TRUE(Form->isMaximized());
    Form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isMaximized(); }, kPatience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->size() == normalSize; }, kPatience))
        << Form->width() << "x" << Form->height();
}

} // namespace
} // namespace pv::test
