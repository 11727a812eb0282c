// Writes a picture of the main window with a sample model for the README
// (scripts/update-screenshot puts it in docs/):
//   app_screenshot <model.dxf> <output.png>                 turned by a drag
//   app_screenshot <model.dxf> <output.png> front-edges     front view, fitted, solid with edges
// It fails, and writes no picture, when a caption of the window does not fit its control.
#include "app/about_box.h"
#include "app/caption_room.h"
#include "app/colour_dialog.h"
#include "app/gl_window.h"
#include "app/main_window.h"
#include "app/viewer.h"
#include "viewer/frame_rate.h"
#include "viewer/view_keys.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Waits until the window system has nothing more for the window: the view as large as the
// container that fills its panel, and two rounds in a row in which a round trip to the X
// server, and the handling of every event it had sent by then, put no frame on the screen.
bool Settle(pv::TForm1& form) {
    const QWidget* container = form.findChild<QWidget*>(QStringLiteral("viewContainer"));
    int quietRounds = 0;
    return QTest::qWaitFor(
        [&] {
            const std::uint64_t frames = form.View().FramesPresented();
            QGuiApplication::sync();
            const bool quiet = form.View().FramesPresented() == frames && container &&
                               form.View().size() == container->size();
            quietRounds = quiet ? quietRounds + 1 : 0;
            return quietRounds == 2;
        },
        20000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool frontEdges = argc == 4 && std::strcmp(argv[3], "front-edges") == 0;
    if (argc != 3 && !frontEdges) {
        std::fprintf(stderr, "usage: app_screenshot <model.dxf> <output.png> [front-edges]\n");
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
    environment.Settings.reset(); // the design place and size, whatever the user's settings say
    pv::TForm1 form(std::move(environment));
    pv::TColour colour(form);
    pv::TAbout about;
    form.SetDialogs(&colour, &about);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 20000) ||
        !QTest::qWaitForWindowExposed(&form.View(), 20000) || !Settle(form)) {
        std::fprintf(stderr, "app_screenshot: the window did not show\n");
        return 1;
    }
    if (!form.Model().HasManipulator()) {
        std::fprintf(stderr, "app_screenshot: %s did not open\n", argv[1]);
        return 1;
    }
    pv::TGlWindow& view = form.View();
    if (frontEdges) {
        // The view a draughtsman reads first, with the faces' edges over the solid picture.
        form.RunViewCommand(pv::TViewCommand::Front);
        form.onRenderSolidEdges();
    } else {
        // A drag that tilts the model towards the viewer and turns it a little.
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 200));
        QTest::mouseMove(&view, QPoint(301, 200));
        for (int i = 1; i <= 30; ++i)
            QTest::mouseMove(&view, QPoint(301 + i, 200 - 2 * i));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(331, 140));
    }
    if (!Settle(form)) {
        std::fprintf(stderr, "app_screenshot: the window did not settle\n");
        return 1;
    }
    const QStringList clipped = pv::ClippedCaptions(&form);
    if (!clipped.isEmpty()) {
        std::fprintf(stderr, "app_screenshot: captions cut in the font in use:\n  %s\n",
                     qPrintable(clipped.join(QStringLiteral("\n  "))));
        return 1;
    }
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(form.winId()).toImage();
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "app_screenshot: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
