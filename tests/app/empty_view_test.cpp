// The view with no scene attached (before any opening, and after an opening that broke off
// before attaching) shows the plain panel whenever it is uncovered or resized, never what
// lay over it before.
#include "viewer_fixture.h"

namespace pv::test {
namespace {

class EmptyViewTest : public ViewerFixture {
protected:
    QColor Panel() const { return Find<QWidget>("viewPanel")->palette().color(QPalette::Window); }

    // Pixels of the view, on a grid, that are not the panel's colour.
    int Leftovers() const {
        const QImage view = GrabView();
        const QColor panel = Panel();
        int wrong = 0;
        for (int y = 0; y < view.height(); y += 7)
            for (int x = 0; x < view.width(); x += 7)
                if (!Near(view.pixel(x, y), panel.red(), panel.green(), panel.blue(), 1)) ++wrong;
        return wrong;
    }

    // Shows the About box over the view, then takes it away again.
    void CoverAndUncover() {
        About->move(Form->View().mapToGlobal(QPoint(20, 20)));
        About->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(About.get(), kPatience));
        Settle();
        About->hide();
        Settle();
        // On a busy machine the view's repaint after the expose may come a few rounds late:
        // wait for it (a view that never repaints still fails the checks that follow).
        static_cast<void>(QTest::qWaitFor([&] { return Leftovers() == 0; }, kPatience));
    }

    TempFolder files;
};

TEST_F(EmptyViewTest, BeforeAnyOpeningTheViewIsThePlainPanel) {
    Start();
    ShowAndSettle();
    EXPECT_EQ(Leftovers(), 0);
    CoverAndUncover();
    EXPECT_EQ(Leftovers(), 0);

    Form->resize(Form->width() + 160, Form->height() + 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->View().width() > 700; }, kPatience));
    Settle();
    EXPECT_EQ(Leftovers(), 0);
    EXPECT_GT(Form->View().BlankFrames(), 0u);
    EXPECT_EQ(Form->View().FramesPresented(), 0u); // no scene drew anything
}

TEST_F(EmptyViewTest, AfterABrokenOffOpeningTheModelIsGone) {
    Start();
    ShowAndSettle();
    Open(Sample("cube.dxf"));
    ASSERT_GT(Leftovers(), 0); // the model and its background show
    Open(files.Path("missing.dxf"));
    EXPECT_EQ(Errors.Messages, (std::vector<std::string>{"File not found."}));
    EXPECT_EQ(Leftovers(), 0);
    CoverAndUncover();
    EXPECT_EQ(Leftovers(), 0);

    // A broken-off first opening with a scene that is never attached draws nothing either.
    Open(files.Write("broken.dxf", BrokenDxf()));
    CoverAndUncover();
    EXPECT_EQ(Leftovers(), 0);
}

} // namespace
} // namespace pv::test
