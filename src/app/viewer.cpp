#include "viewer.h"

#include "about_box.h"
#include "colour_dialog.h"
#include "crisp_icon.h"
#include "error_box.h"
#include "main_window.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStringList>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitFormsResource() {
    Q_INIT_RESOURCE(forms);
    Q_INIT_RESOURCE(icons);
}

namespace pv {

namespace {

// Qt's messages while the application object connects to the display are held back: when it
// cannot connect, Qt reports that in several lines and aborts, and the user gets our line and
// the reason Qt gave in one more line instead.
struct THeld {
    std::vector<QString> Messages; ///< as Qt would have printed them, for a start that works
    QStringList Reasons;           ///< warnings and errors, each on one line
};
THeld* held = nullptr;

QString OneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

void HoldWhileConnecting(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtFatalMsg) {
        // Qt's own last words ("no Qt platform plugin could be initialized...") say less than
        // the warnings before them, which name the display or the plugin that failed.
        QString reason = held && !held->Reasons.isEmpty()
                             ? held->Reasons.join(QStringLiteral("; "))
                             : OneLine(message.section(QLatin1Char('\n'), 0, 0));
        std::fprintf(stderr, "%s\npolyvane: Qt: %s\n", kNoDisplayMessage, qPrintable(reason));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (held == nullptr) return;
    held->Messages.push_back(qFormatLogMessage(type, context, message));
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QString reason = OneLine(message);
        if (context.category != nullptr && std::strcmp(context.category, "default") != 0)
            reason = QString::fromUtf8(context.category) + QStringLiteral(": ") + reason;
        held->Reasons << reason;
    }
}

// The application object, or the end of the program with kNoDisplayMessage when there is no
// display to show windows on. Qt is given the program's name alone.
class TConnected {
public:
    explicit TConnected(const std::string& program)
        : program_(program), previous_(qInstallMessageHandler(HoldWhileConnecting)) {
        argv_[0] = program_.data();
        held = &held_;
        application_ = std::make_unique<QApplication>(argc_, argv_.data());
        held = nullptr;
        qInstallMessageHandler(previous_);
        for (const QString& message : held_.Messages)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    QApplication& Application() { return *application_; }

private:
    // QApplication keeps references to both for its whole life.
    std::string program_;
    int argc_ = 1;
    std::array<char*, 2> argv_{};
    QtMessageHandler previous_;
    THeld held_;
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

int RunViewer(const std::string& program, std::vector<std::string> fileWords, bool allMeshes,
              bool drawingColours) {
    TConnected connected(program);
    QApplication& application = connected.Application();
    PrepareViewer();
    // The error box carries kApplicationTitle; the application's name is what the desktop
    // matches the window with. A display name would be appended to every window caption.
    QApplication::setApplicationName(QStringLiteral("polyvane"));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("polyvane"));
    QApplication::setWindowIcon(ProgramIcon());

    TForm1 form1(TViewerEnvironment::System(std::move(fileWords), allMeshes, drawingColours));
    TColour colour(form1, &form1);
    TAbout about(&form1);
    form1.SetDialogs(&colour, &about);
    QObject::connect(&form1, &TForm1::Closed, &application, &QApplication::quit);

    form1.show();
    return QApplication::exec();
}

} // namespace pv
