// A running viewer for the window tests: the three windows with a fixed clock and a recorder
// in place of the error box, and helpers to show, settle and read the view's pixels back.
#pragma once

#include "app/about_box.h"
#include "app/colour_dialog.h"
#include "app/error_box.h"
#include "app/frame_rate.h"
#include "app/gl_window.h"
#include "app/main_window.h"
#include "app/startup_file.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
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
    return std::string(POLYVANE_SAMPLES_DIR "/") + name;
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
    /// Creates the windows as the program does, the main window first (its FormCreate sees
    /// `arguments` as the command line).
    void Start(std::vector<std::string> arguments = {}) {
        TViewerEnvironment environment;
        environment.Arguments = std::move(arguments);
        environment.TimeOfDay = [this] { return Clock; };
        environment.IsFile = IsExistingRegularFile;
        environment.DecimalSeparator = Separator;
        Form = std::make_unique<TForm1>(std::move(environment));
        Colour = std::make_unique<TColour>(*Form);
        About = std::make_unique<TAbout>();
        Form->SetDialogs(Colour.get(), About.get());
    }

    /// Shows the main window and waits until its view is on the screen.
    void ShowAndSettle() {
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form->View()));
        Settle();
    }

    /// Lets queued window-system events (expose, resize) run out.
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
    }

    /// Opens a file the way the open dialog does after the user chose it.
    void Open(const std::string& file) {
        Form->OpenDialog1.FileName = file;
        Guarded([this] { Form->DoFileOpen(); });
        Settle();
    }

    std::uint64_t Frames() const { return Form->View().FramesPresented(); }

    /// The view's pixels as the X server holds them.
    QImage GrabView() const {
        return QGuiApplication::primaryScreen()->grabWindow(Form->View().winId()).toImage();
    }

    template <class T> T* Find(const char* name) const {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    ErrorRecorder Errors;
    double Clock = TimeOfDay(12, 0, 0, 0);
    QString Separator = QStringLiteral(".");
    std::unique_ptr<TForm1> Form;
    std::unique_ptr<TColour> Colour;
    std::unique_ptr<TAbout> About;
};

} // namespace pv::test
