// The window as it starts: the first frames it shows, where it opens.
#include "viewer_fixture.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <vector>

namespace pv::test {
namespace {

class StartupTest : public ViewerFixture {
protected:
    struct TPresented {
        QSize Window, Viewport;
    };
    /// Records every frame the view presents from now on: the window's size and the frame's
    /// viewport, in device pixels.
    void RecordFrames() {
        Form->View().OnPresent = [this] {
            GLint viewport[4] = {};
            QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
            Presented.push_back({QSize(Form->View().PixelWidth(), Form->View().PixelHeight()),
                                 QSize(viewport[2], viewport[3])});
        };
    }
    std::vector<TPresented> Presented;
};

// A remembered size and a file on the command line: every frame shown is a whole frame at the
// view's size of that moment, and the first one already at the size the view keeps.
TEST_F(StartupTest, FirstFrameIsWholeAtTheRememberedSize) {
    TSettings::IniFile(SettingsFile())->SetWindowRect(QRect(40, 30, 900, 700));
    Start({Sample("torus.dxf")});
    RecordFrames();
    ShowAndSettle();
    const QSize final(Form->View().PixelWidth(), Form->View().PixelHeight());
    ASSERT_FALSE(Presented.empty());
    EXPECT_EQ(Presented.front().Window, final);
    for (const TPresented& p : Presented)
        EXPECT_EQ(p.Viewport, p.Window);
}

} // namespace
} // namespace pv::test
