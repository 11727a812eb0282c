// The About box: the picture decoded by libjpeg and stretched to its frame, the texts, and
// the link through a recording launcher.
#include "viewer_fixture.h"

#include "app/about_widgets.h"

#include <QLabel>
#include <QPushButton>

namespace pv::test {
namespace {

// One browser start as the launcher received it, kept so that a test can compare it after the
// clicks.
struct Launch {
    QString program;
    QStringList arguments;
};

class AboutBoxTest : public ViewerFixture {
protected:
    void SetUp() override {
        Start();
        // A fixed command in place of the desktop's own makes the expected program and arguments
        // the same on every machine.
        About->goToWeb.DefaultBrowserExec = [] { return QStringLiteral("chromium %U"); };
        About->goToWeb.Launcher = [this](const QString& program, const QStringList& arguments) {
            launches.push_back({program, arguments});
            return browserStarts;
        };
        Form->onAbout();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(About.get()));
        Settle();
    }
    // A missing child is reported by name with EXPECT_NE, because gtest's ASSERT macros return
    // without a value and cannot stand in a function that has a result. The null pointer then goes
    // back to the caller.
    template <class T> T* Child(const char* name) const {
        T* child = About->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    std::vector<Launch> launches;
    // What the launcher answers. It is read at each call through the captured `this`, so a test
    // may change it after SetUp.
    bool browserStarts = true;
};

TEST_F(AboutBoxTest, PictureIsDecodedAt88By72AndShownAt105By81) {
    const QImage picture = AboutPicture();
    EXPECT_EQ(picture.size(), QSize(88, 72));
    auto* image = Child<QLabel>("picture");
    EXPECT_EQ(image->geometry(), QRect(32, 24, 105, 81));
    EXPECT_TRUE(image->hasScaledContents());
    // On the screen the whole frame is covered, scaled 105/88 across and 81/72 down.
    const QImage shown = image->grab().toImage();
    // Fatal on a mismatch, since the fixed coordinates below, up to the last pixel (104, 80), rely
    // on this size.
    ASSERT_EQ(shown.size(), QSize(105, 81));
    auto same = [&](int x, int y) {
        // Maps a shown pixel back to the decoded picture with integer division: (14, 47) gives 14
        // * 88 / 105 = 11 and 47 * 72 / 81 = 41. The wide tolerance of 40 leaves room for blending
        // between neighbouring pixels when scaling.
        const QRgb source = picture.pixel(x * 88 / 105, y * 72 / 81);
        return Near(shown.pixel(x, y), qRed(source), qGreen(source), qBlue(source), 40);
    };
    for (int x : {14, 52, 90})
        EXPECT_TRUE(same(x, 47)) << x; // cube, cone, sphere
    EXPECT_TRUE(Near(shown.pixel(104, 80), 255, 255, 255, 12));
    const QRgb cube = shown.pixel(14, 47);
    EXPECT_GT(qRed(cube), qGreen(cube) + 60);
    const QRgb sphere = shown.pixel(90, 47);
    EXPECT_GT(qBlue(sphere), qRed(sphere) + 60);
}

TEST_F(AboutBoxTest, TextsAndPlaces) {
    EXPECT_EQ(About->windowTitle(), "About Polyvane 1.3");
    EXPECT_EQ(About->size(), QSize(371, 256));
    EXPECT_EQ(About->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(Child<QLabel>("titleLabel")->text(), "Polyvane 1.3");
    EXPECT_TRUE(Child<QLabel>("titleLabel")->font().bold());
    EXPECT_EQ(Child<QLabel>("titleLabel")->pos(), QPoint(160, 24));
    EXPECT_TRUE(Child<QLabel>("copyrightLabel")->text().startsWith(QChar(0xA9)));
    EXPECT_EQ(Child<QLabel>("linkLabel")->text(), About->goToWeb.Url);
    EXPECT_EQ(Child<QLabel>("linkLabel")->cursor().shape(), Qt::PointingHandCursor);
    // Four lines of credits, the names in one column after blanks.
    auto* credits = Child<QLabel>("creditsLabel");
    const QStringList lines = credits->text().split('\n');
    ASSERT_EQ(lines.size(), 4);
    const QFontMetrics metrics = credits->fontMetrics();
    std::vector<int> columns;
    // The first line is left out; the other three each hold a text, a run of blanks and a name.
    for (const QString& line : lines.mid(1)) {
        // Two blanks mark the gap, so a single blank between words does not end the text before
        // it. A gap at 0 would mean that nothing stands before the name.
        const qsizetype gap = line.indexOf("  ");
        ASSERT_GT(gap, 0) << line.toStdString();
        qsizetype name = gap;
        while (line[name] == ' ')
            ++name;
        // The column is the width in pixels of everything before the name, not a count of
        // characters, which would say little in a proportional font.
        columns.push_back(metrics.horizontalAdvance(line.left(name)));
    }
    // Padding with whole blanks can meet a column only to within about one blank's width, hence
    // that tolerance.
    for (int column : columns)
        EXPECT_NEAR(column, columns.front(), metrics.horizontalAdvance(' '));
    EXPECT_FALSE(credits->text().contains('\t'));
    EXPECT_EQ(Child<QWidget>("separatorBevel")->geometry(), QRect(56, 192, 289, 9));
    EXPECT_EQ(Child<QPushButton>("okButton")->geometry(), QRect(256, 216, 75, 25));
    EXPECT_EQ(About->goToWeb.BrowserState, gwMaximized);
    // OK is the only control that takes the focus.
    for (QWidget* child : About->findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy() != Qt::NoFocus, child->objectName() == "okButton")
            << child->objectName().toStdString();
}

TEST_F(AboutBoxTest, LinkStartsTheBrowserMaximisedOnEveryClick) {
    auto* link = Child<TLinkLabel>("linkLabel");
    QTest::mouseClick(link, Qt::LeftButton);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(launches.size(), 2u);
    for (const Launch& launch : launches) {
        EXPECT_EQ(launch.program, "chromium");
        EXPECT_EQ(launch.arguments, (QStringList{"--start-maximized", About->goToWeb.Url}));
    }
    EXPECT_TRUE(About->isVisible());
}

TEST_F(AboutBoxTest, NoBrowserIsReportedNowhere) {
    browserStarts = false;
    QTest::mouseClick(Child<TLinkLabel>("linkLabel"), Qt::LeftButton);
    // Shows that the launcher was really tried and refused, without fixing how many tries are
    // made; otherwise the empty error list would prove nothing.
    EXPECT_FALSE(launches.empty());
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_TRUE(About->isVisible());
}

TEST_F(AboutBoxTest, OkHidesAndEscapeDoesNot) {
    About->activateWindow();
    // A plain QDialog hides on Escape, so staying visible depends on the box handling the key
    // differently.
    QTest::keyClick(About.get(), Qt::Key_Escape);
    EXPECT_TRUE(About->isVisible());
    QTest::mouseClick(Child<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_FALSE(About->isVisible());
    // Closing with OK only hides the box: the same About object must come back on the next
    // command.
    Form->onAbout();
    EXPECT_TRUE(About->isVisible());
}

} // namespace
} // namespace pv::test
