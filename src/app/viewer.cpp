#include "viewer.h"

#include "about_box.h"
#include "colour_dialog.h"
#include "error_box.h"
#include "main_window.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitFormsResource() {
    Q_INIT_RESOURCE(forms);
}

namespace pv {

namespace {

// Qt's messages while the application object connects to the display are held back: when it
// cannot connect, Qt reports that in several lines and aborts, and the user gets one line
// of ours instead.
std::vector<QString>* heldMessages = nullptr;

void HoldWhileConnecting(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplayMessage, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (heldMessages) heldMessages->push_back(qFormatLogMessage(type, context, message));
}

// The application object, or the end of the program with kNoDisplayMessage when there is no
// display to show windows on.
class TConnected {
public:
    TConnected(int& argc, char** argv) : previous_(qInstallMessageHandler(HoldWhileConnecting)) {
        heldMessages = &held_;
        application_ = std::make_unique<QApplication>(argc, argv);
        heldMessages = nullptr;
        qInstallMessageHandler(previous_);
        for (const QString& message : held_)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    QApplication& Application() { return *application_; }

private:
    QtMessageHandler previous_;
    std::vector<QString> held_;
    std::unique_ptr<QApplication> application_;
};

} // namespace

void PrepareViewer() {
    InitFormsResource();
    // Every window is laid out for this font, which scripts/setup-deps installs. As the
    // application's font it reaches the dialogs that Qt builds and the widgets under style
    // sheets too. Where it is missing, fontconfig gives the nearest face, and the controls
    // grow to fit their captions.
    QApplication::setFont(QFont(QString::fromLatin1(kInterfaceFontFamily), kInterfaceFontPoints));
}

int RunViewer(int argc, char** argv) {
    TConnected connected(argc, argv);
    QApplication& application = connected.Application();
    PrepareViewer();
    // The error box carries kApplicationTitle; the application's name is what the desktop
    // matches the window with. A display name would be appended to every window caption.
    QApplication::setApplicationName(QStringLiteral("polyvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("polyvane"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/polyvane.png")));

    // Qt has taken its own options (-display, -platform, ...) out of argv by now.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    TForm1 form1(TViewerEnvironment::System(arguments));
    TColour colour(form1);
    TAbout about;
    form1.SetDialogs(&colour, &about);
    QObject::connect(&form1, &TForm1::Closed, &application, &QApplication::quit);

    form1.show();
    return QApplication::exec();
}

} // namespace pv
