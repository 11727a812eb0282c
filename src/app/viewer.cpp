#include "viewer.h"

#include "about_box.h"
#include "colour_dialog.h"
#include "error_box.h"
#include "main_window.h"

#include <QApplication>
#include <QFont>
#include <QIcon>

#include <string>
#include <vector>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitFormsResource() {
    Q_INIT_RESOURCE(forms);
}

namespace pv {

void PrepareViewer() {
    InitFormsResource();
    // The layouts name the fonts they were designed with. Where those are missing, narrow
    // sans-serif faces come closest to their widths, so captions fit their places.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans Condensed")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans Condensed")});
}

int RunViewer(int argc, char** argv) {
    QApplication application(argc, argv);
    PrepareViewer();
    // The error box carries kApplicationTitle; the application's name is what the desktop
    // matches the window with. A display name would be appended to every window caption.
    QApplication::setApplicationName(QStringLiteral("polyvane"));
    QApplication::setApplicationVersion(QStringLiteral("1.3"));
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
