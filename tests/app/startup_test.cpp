// The window as it starts: the first frames it shows, where it opens.
#include "viewer_fixture.h"

#include "held_source.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <QTimer>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace pv::test {
namespace {

class StartupTest : public ViewerFixture {
protected:
    struct TPresented {
        QSize Window, Viewport;
        bool ProgressWindowShown = false; ///< the opening's window still on the screen
    };
    /// Records every frame the view presents from now on: the window's size and the frame's
    /// viewport, in device pixels.
    void RecordFrames() {
        Form->View().OnPresent = [this] {
            const bool progress = ProgressWindowShown();
            GLint viewport[4] = {};
            QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
            Presented.push_back({QSize(Form->View().PixelWidth(), Form->View().PixelHeight()),
                                 QSize(viewport[2], viewport[3]), progress});
        };
    }
    std::vector<TPresented> Presented;

    static bool ProgressWindowShown() {
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("OpeningWindow") && w->isVisible()) return true;
        return false;
    }
};

// A remembered size and a file on the command line: every frame shown is a whole frame at the
// view's size of that moment, and the first one already at the size the view keeps; the
// opening's window (the reading is held back until it shows) stays until then, so that some
// window of the program is always there.
TEST_F(StartupTest, FirstFrameIsWholeAtTheRememberedSize) {
    TSettings::IniFile(SettingsFile())->SetWindowRect(QRect(40, 30, 900, 700));
    const std::string file = Sample("torus.dxf");
    std::ifstream in(file, std::ios::binary);
    const auto held =
        std::make_shared<THeldText>(std::string(std::istreambuf_iterator<char>(in), {}), 4096);
    OpenSource = [&](const std::string&) { return std::make_unique<THeldSource>(held, true); };
    held->Allow(2);
    QTimer release;
    QObject::connect(&release, &QTimer::timeout, [&] {
        if (ProgressWindowShown()) held->Allow(SIZE_MAX);
    });
    release.start(10);
    Start({file});
    release.stop();
    RecordFrames();
    ShowAndSettle();
    const QSize final(Form->View().PixelWidth(), Form->View().PixelHeight());
    ASSERT_FALSE(Presented.empty());
    EXPECT_EQ(Presented.front().Window, final);
    EXPECT_TRUE(Presented.front().ProgressWindowShown);
    EXPECT_FALSE(ProgressWindowShown());
    for (const TPresented& p : Presented)
        EXPECT_EQ(p.Viewport, p.Window);
}

} // namespace
} // namespace pv::test
