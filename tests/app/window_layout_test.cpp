// The windows in the font in use on this machine: the font the layouts are made for, every
// caption whole in its control, the status panels as wide as their texts, a smallest window
// in which nothing overlaps, tool tips, and block buttons that look down when down.
#include "viewer_fixture.h"

#include "app/caption_room.h"
#include "app/viewer.h"
#include "viewer/status_texts.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>

namespace pv::test {
namespace {

const char* const kHelp =
    "drag mouse over the rendering. left button controls Rx, Ry. right button Rz and Z.";

class WindowLayoutTest : public ViewerFixture {
protected:
    QList<QWidget*> Windows() const { return {Form.get(), Colour.get(), About.get()}; }

    // The rectangle of `widget` in the main window's coordinates.
    QRect InForm(const QWidget* widget) const {
        return QRect(widget->mapTo(Form.get(), QPoint(0, 0)), widget->size());
    }

    // No two of `widgets` overlap, and each lies inside `inside`.
    void ExpectApart(const QList<QWidget*>& widgets, const QRect& inside) const {
        for (int i = 0; i < widgets.size(); ++i) {
            if (!widgets[i]->isVisible()) continue; // a panel hidden while it has nothing
            const QRect a = InForm(widgets[i]);
            EXPECT_TRUE(inside.contains(a)) << widgets[i]->objectName().toStdString();
            for (int j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(widgets[j]->isVisible() && a.intersects(InForm(widgets[j])))
                    << widgets[i]->objectName().toStdString() << " overlaps "
                    << widgets[j]->objectName().toStdString();
        }
    }

    void ExpectNothingOverlaps() const {
        ExpectApart({Find<QMenuBar>("menuBar"), Find<QWidget>("coolBar"),
                     Find<QWidget>("viewPanel"), Find<QStatusBar>("statusBar")},
                    Form->rect());
        const QRect coolBar = InForm(Find<QWidget>("coolBar"));
        ExpectApart({Find<QWidget>("fileBar"), Find<QWidget>("renderModeBar"),
                     Find<QWidget>("blockPanel"), Find<QWidget>("backgroundPanel"),
                     Find<QWidget>("objectPanel")},
                    coolBar);
        ExpectApart(
            {Find<QWidget>("helpPanel"), Find<QWidget>("ratePanel"), Find<QWidget>("summaryPanel")},
            InForm(Find<QWidget>("statusBar")));
        for (const char* band : {"renderModeBar", "blockPanel", "backgroundPanel", "objectPanel"}) {
            QList<QWidget*> controls;
            for (QWidget* c : Find<QWidget>(band)->findChildren<QWidget*>())
                controls << c;
            ExpectApart(controls, InForm(Find<QWidget>(band)));
        }
    }

    TempFolder files;
};

// A missing font fails here rather than clipping captions: the windows use the font they
// are laid out for.
TEST_F(WindowLayoutTest, WindowsUseTheInterfaceFont) {
    Start();
    for (QWidget* window : Windows()) {
        const QFontInfo font(window->font());
        EXPECT_EQ(font.family(), kInterfaceFontFamily) << window->objectName().toStdString();
        EXPECT_EQ(font.pointSize(), kInterfaceFontPoints);
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), kInterfaceFontFamily);
}

TEST_F(WindowLayoutTest, EveryCaptionFitsItsControl) {
    Start({Sample("torus.dxf")});
    ShowAndSettle();
    Colour->show();
    About->show();
    for (QWidget* window : Windows()) {
        EXPECT_EQ(ClippedCaptions(window), QStringList()) << window->objectName().toStdString();
        // The bare text in the control's own font, whatever the frames around it.
        // Controls not shown (the opening's progress panel) are not laid out.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (!control->isVisibleTo(window)) continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
            for (const QString& line : text.split('\n'))
                EXPECT_LE(control->fontMetrics().horizontalAdvance(line), control->width())
                    << control->objectName().toStdString() << " '" << line.toStdString() << "'";
        }
    }
}

TEST_F(WindowLayoutTest, StatusPanelsAreAsWideAsTheirTexts) {
    Start();
    ShowAndSettle();
    auto* help = Find<QLabel>("helpPanel");
    auto* rate = Find<QLabel>("ratePanel");
    auto* summary = Find<QLabel>("summaryPanel");
    EXPECT_EQ(help->text(), kHelp);
    EXPECT_GE(help->contentsRect().width(), help->fontMetrics().horizontalAdvance(kHelp));
    // No readout yet: the rate panel leaves its room to the third.
    EXPECT_FALSE(rate->isVisible());

    // The slowest rate there is: one move in a drag of just under an hour.
    Open(Sample("cube.dxf"));
    Form->Model().MouseDown(TimeOfDay(12, 0, 0, 0));
    Form->Model().FrameCount = 1;
    Clock = TimeOfDay(12, 59, 59, 999);
    Form->onViewMouseUp(0, 0, 0);
    EXPECT_EQ(Form->StatusText(1), "Frames per second : 0.0002778");
    EXPECT_TRUE(rate->isVisible());
    EXPECT_TRUE(ClippedCaptions(rate).isEmpty());

    // The third panel shortens a long text and carries it whole as its tool tip.
    Open(files.Write("empty.dxf", DxfFile("")));
    const QString whole = "The file holds no 3DFACE entity in its ENTITIES section";
    EXPECT_EQ(Form->StatusText(2), whole);
    EXPECT_EQ(summary->toolTip(), "<p>" + whole + "</p>"); // rich text: it wraps
    EXPECT_LE(summary->fontMetrics().horizontalAdvance(summary->text()),
              summary->contentsRect().width());
    if (summary->fontMetrics().horizontalAdvance(whole) > summary->contentsRect().width()) {
        EXPECT_TRUE(summary->text().endsWith(QChar(0x2026))) << summary->text().toStdString();
    }
    Form->resize(1200, Form->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->width() == 1200; }, kPatience));
    Settle();
    EXPECT_EQ(summary->text(), whole);
    ExpectNothingOverlaps();
}

TEST_F(WindowLayoutTest, FileWithoutEntitiesSectionSaysSo) {
    Start();
    ShowAndSettle();
    Open(files.Write("header.dxf", "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n"));
    EXPECT_TRUE(Errors.Messages.empty());
    EXPECT_EQ(Form->StatusText(2), "The file has no ENTITIES section");
}

TEST_F(WindowLayoutTest, SmallestWindowKeepsEveryControlApartAndWhole) {
    Start({Sample("cube.dxf")});
    ShowAndSettle();
    ExpectNothingOverlaps(); // at the default size
    EXPECT_EQ(ClippedCaptions(Form.get()), QStringList());
    Form->resize(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == Form->minimumSize(); }, kPatience));
    Settle();
    ExpectNothingOverlaps();
    EXPECT_EQ(ClippedCaptions(Form.get()), QStringList());
    EXPECT_GT(Find<QWidget>("viewPanel")->height(), 0);
}

TEST_F(WindowLayoutTest, EveryToolButtonAndEditHasAToolTip) {
    Start();
    int controls = 0;
    for (QWidget* control : Find<QWidget>("coolBar")->findChildren<QWidget*>()) {
        if (!qobject_cast<QToolButton*>(control) && !qobject_cast<QLineEdit*>(control)) continue;
        ++controls;
        EXPECT_FALSE(control->toolTip().isEmpty()) << control->objectName().toStdString();
    }
    // Open, three render modes and their extension, four block buttons, six edits.
    EXPECT_EQ(controls, 15);
}

// Caption growth: a wider font in a band makes its controls grow and the ones after them
// move along, with nothing cut or overlapping.
TEST_F(WindowLayoutTest, WiderFontGrowsTheControlsAndMovesTheirNeighbours) {
    Start();
    QWidget* band = Find<QWidget>("blockPanel");
    QWidget* caption = Find<QWidget>("blockPanelCaption");
    const int captionWidth = caption->width();
    // Set on each control: the cool bar's style sheet keeps fonts from passing down.
    for (QWidget* control : band->findChildren<QWidget*>())
        control->setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    ASSERT_FALSE(ClippedCaptions(band).isEmpty()) << "the wider font must not fit";
    const int growth = FitCaptions(band);
    const int grown = caption->width() - captionWidth;
    EXPECT_GT(grown, 0);
    EXPECT_EQ(growth, grown);
    const char* const buttons[] = {"holdRotZ", "holdRotX", "holdRotY", "holdDepth"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Find<QWidget>(buttons[i])->x(), 120 + 32 * i + grown) << buttons[i];
    EXPECT_TRUE(ClippedCaptions(band).isEmpty());
}

class CheckedLookTest : public WindowLayoutTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { before_ = QApplication::style()->name(); }
    void TearDown() override { QApplication::setStyle(before_); }

private:
    QString before_;
};

// Down and up differ at a glance: most of the button darkens, and clearly (a faint frame or a
// slightly darker fill, as the styles draw an autoraised button that is down, does not do).
TEST_P(CheckedLookTest, DownBlockButtonLooksDown) {
    QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(GetParam())));
    Start({Sample("cube.dxf")});
    ShowAndSettle();
    for (const char* name : {"holdRotZ", "wireframeButton"}) {
        auto* button = Find<QToolButton>(name);
        button->setChecked(false);
        const QImage up = button->grab().toImage();
        button->setChecked(true);
        const QImage down = button->grab().toImage();
        ASSERT_EQ(up.size(), down.size());
        int changed = 0;
        long darker = 0;
        for (int y = 0; y < up.height(); ++y)
            for (int x = 0; x < up.width(); ++x) {
                const int difference = qGray(up.pixel(x, y)) - qGray(down.pixel(x, y));
                if (std::abs(difference) >= 24) ++changed;
                darker += difference;
            }
        const int pixels = up.width() * up.height();
        EXPECT_GE(changed, pixels / 2) << name << " in " << GetParam();
        EXPECT_GE(darker / pixels, 40) << name << " in " << GetParam();
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, CheckedLookTest, ::testing::Values("Fusion", "Windows"));

} // namespace
} // namespace pv::test
