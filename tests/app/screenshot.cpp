// Writes a picture of the main window with a sample model, turned by a drag, for the README:
//   app_screenshot <model.dxf> <output.png>
#include "app/about_box.h"
#include "app/colour_dialog.h"
#include "app/frame_rate.h"
#include "app/gl_window.h"
#include "app/main_window.h"
#include "app/viewer.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: app_screenshot <model.dxf> <output.png>\n");
        return 2;
    }
    pv::PrepareViewer();
    // A clock that moves 250 ms per reading keeps the readout, and so the picture, the same on
    // every run.
    pv::TViewerEnvironment environment = pv::TViewerEnvironment::System({argv[1]});
    environment.TimeOfDay = [ms = 0]() mutable {
        ms += 250;
        return pv::TimeOfDay(12, 0, 0, 0) + ms / 86400000.0;
    };
    pv::TForm1 form(std::move(environment));
    pv::TColour colour(form);
    pv::TAbout about;
    form.SetDialogs(&colour, &about);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&form.View())) {
        std::fprintf(stderr, "app_screenshot: the window did not show\n");
        return 1;
    }
    if (!form.Model().HasManipulator()) {
        std::fprintf(stderr, "app_screenshot: %s did not open\n", argv[1]);
        return 1;
    }
    // A drag that tilts the model towards the viewer and turns it a little.
    pv::TGlWindow& view = form.View();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(&view, QPoint(301, 200));
    for (int i = 1; i <= 30; ++i)
        QTest::mouseMove(&view, QPoint(301 + i, 200 - 2 * i));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(331, 140));
    QTest::qWait(200);
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(form.winId()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "app_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
