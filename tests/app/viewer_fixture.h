// A running viewer for the window tests: the three windows with a fixed clock, a recorder in
// place of the error box and settings in a temporary folder (never the user's), and helpers
// to show, settle and read the view's pixels back.
// The view repaints itself on expose and resize whenever the window system asks; the helpers
// wait for those to run out and leave their frames out of the counts.
#pragma once

#include "app/about_box.h"
#include "app/colour_dialog.h"
#include "app/error_box.h"
#include "app/gl_window.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "model_files.h"
#include "viewer/frame_rate.h"
#include "viewer/startup_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pv::test {

/// Collects the texts that would have gone to the error box.
class ErrorRecorder {
public:
    ErrorRecorder() {
        previous_ = SetErrorSink([this](const std::string& text) { Messages.push_back(text); });
    }
    ~ErrorRecorder() { SetErrorSink(std::move(previous_)); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<std::string> Messages;

private:
    ErrorSink previous_;
};

inline std::string Sample(const char* name) {
    std::string path = POLYVANE_SAMPLES_DIR;
    path += '/';
    path += name;
    return path;
}

/// A pixel with a tolerance for the software renderer's rounding.
inline ::testing::AssertionResult Near(QRgb pixel, int r, int g, int b, int tolerance = 3) {
    if (std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
        std::abs(qBlue(pixel) - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << qRed(pixel) << ", " << qGreen(pixel) << ", " << qBlue(pixel)
           << " is not near " << r << ", " << g << ", " << b;
}

/// The next widget that Tab moves the focus to from `widget`.
inline QWidget* NextTabStop(QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

class ViewerFixture : public ::testing::Test {
protected:
    /// Creates the windows as the program does, the main window first (its openStartupFile sees
    /// `arguments` as the command line).
    void Start(std::vector<std::string> arguments = {}) {
        // The dialogs are the main window's children: they go first.
        About.reset();
        Colour.reset();
        Form.reset();
        TViewerEnvironment environment;
        environment.Arguments = std::move(arguments);
        environment.TimeOfDay = [this] { return Clock; };
        environment.IsFile = IsExistingRegularFile;
        environment.DecimalSeparator = Separator;
        environment.Settings = TSettings::IniFile(SettingsFile());
        environment.AllMeshesForThisRun = AllMeshesForThisRun;
        environment.DrawingColoursForThisRun = DrawingColoursForThisRun;
        environment.OpenSource = OpenSource;
        Form = std::make_unique<TForm1>(std::move(environment));
        Colour = std::make_unique<TColour>(*Form, Form.get());
        About = std::make_unique<TAbout>(Form.get());
        Form->SetDialogs(Colour.get(), About.get());
        WatchRepaints();
    }

    /// Shows the main window and waits until its view is on the screen.
    void ShowAndSettle() {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), kPatience));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form->View(), kPatience));
        Settle();
    }

    /// Waits until the window system has nothing more for the windows: the view as large as
    /// its panel, and two rounds in a row in which a round trip to the X server, and the
    /// handling of every event it had sent by then, brought no repaint of the view.
    void Settle() {
        int quietRounds = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const std::uint64_t repaints = repaints_;
                QGuiApplication::sync();
                quietRounds = repaints_ == repaints && ViewHasItsPanelSize() ? quietRounds + 1 : 0;
                return quietRounds == 2;
            },
            kPatience);
        ASSERT_TRUE(settled) << "the view kept changing (" << repaints_ << " repaints)";
    }

    /// Opens a file the way the open dialog does after the user chose it.
    void Open(const std::string& file) {
        Form->OpenDialog.FileName = file;
        Guarded([this] { Form->DoFileOpen(); });
        Settle();
    }

    /// The settings file of this test's windows, in a temporary folder.
    QString SettingsFile() const {
        return QString::fromStdString(SettingsFolder.Path("polyvane.ini"));
    }

    /// Frames on the screen drawn by the handlers and openings: the view's repaints on expose
    /// and resize, which come whenever the window system sends them, are left out.
    std::uint64_t Frames() const { return Form->View().FramesPresented() - repaintFrames_; }

    /// The view's pixels as the X server holds them.
    QImage GrabView() const {
        return QGuiApplication::primaryScreen()->grabWindow(Form->View().winId()).toImage();
    }

    template <class T> T* Find(const char* name) const {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TempFolder SettingsFolder;
    ErrorRecorder Errors;
    double Clock = TimeOfDay(12, 0, 0, 0);
    QString Separator = QStringLiteral(".");
    bool AllMeshesForThisRun = false;      ///< `--all-meshes` on the command line
    bool DrawingColoursForThisRun = false; ///< `--drawing-colours` on the command line
    /// How the windows' openings open a file; the file system's when empty.
    std::function<std::unique_ptr<ByteSource>(const std::string&)> OpenSource;
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TColour> Colour;
    std::unique_ptr<TAbout> About;

    /// How long a wait for the window system may take on a loaded machine, in milliseconds.
    static constexpr int kPatience = 20000;

private:
    // Counts the repaints on expose and resize and the frames they put on the screen.
    void WatchRepaints() {
        TGlWindow& view = Form->View();
        for (std::function<void()>* handler : {&view.OnExposed, &view.OnResized}) {
            *handler = [this, &view, inner = *handler] {
                const std::uint64_t before = view.FramesPresented();
                inner();
                repaintFrames_ += view.FramesPresented() - before;
                ++repaints_;
            };
        }
    }

    // Whether the view's window has taken the size of the container that fills its panel;
    // a hidden main window places nothing.
    bool ViewHasItsPanelSize() const {
        if (!Form || !Form->isVisible()) return true;
        const QWidget* container = Form->findChild<QWidget*>(QStringLiteral("viewContainer"));
        return container && Form->View().size() == container->size();
    }

    std::uint64_t repaints_ = 0;
    std::uint64_t repaintFrames_ = 0;
};

} // namespace pv::test
