// The colour dialog: what OK copies, how often the main window applies the colours and draws,
// and which errors are reported, counted through frames on the screen and recorded messages.
#include "viewer_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pv::test {
namespace {

class ColourDialogTest : public ViewerFixture {
protected:
    void SetUp() override {
        Start();
        ShowAndSettle();
        Open(Sample("cube.dxf"));
        // Away from the main window, so the view's pixels read back from the screen are the
        // view's own.
        Colour->move(960, 760);
        Colour->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Colour.get()));
        Settle();
    }

    /// Gives the dialog's six edits these texts (background R, G, B, object R, G, B).
    void Type(const QStringList& texts) {
        for (int i = 1; i <= 6; ++i)
            Colour->ColourEdit(i)->setText(texts[i - 1]);
    }
    QStringList MainTexts() const {
        QStringList texts;
        for (int i = 1; i <= 6; ++i)
            texts << Form->ColourEdit(i)->text();
        return texts;
    }
    QPushButton* Button(const char* name) const {
        return Colour->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    const QStringList opened{"51", "153", "204", "120", "170", "210"}; // after an opening
};

struct OkCase {
    const char* name;
    QStringList texts;    ///< typed into the dialog
    std::uint64_t frames; ///< drawn by OK: one per completed ChangeColour
    std::size_t messages; ///< conversion errors reported
    bool hides;
};

class ColourOkTest : public ColourDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(ColourOkTest, CopiesThenAppliesOnceMore) {
    Type(GetParam().texts);
    const std::uint64_t before = Frames();
    QTest::mouseClick(Button("okButton"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(Frames() - before, GetParam().frames);
    EXPECT_EQ(Errors.Messages.size(), GetParam().messages);
    for (const std::string& message : Errors.Messages)
        EXPECT_EQ(message, "'abc' is not a valid integer value.");
    EXPECT_EQ(MainTexts(), GetParam().texts); // all six copied, errors or not
    EXPECT_EQ(Colour->isVisible(), !GetParam().hides);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColourOkTest,
    ::testing::Values(
        OkCase{"NothingChanges", {"51", "153", "204", "120", "170", "210"}, 1, 0, true},
        OkCase{"OnlyEdit2Differs", {"51", "0", "204", "120", "170", "210"}, 2, 0, true},
        OkCase{"AllDiffer", {"1", "2", "3", "4", "5", "6"}, 7, 0, true},
        // One report for the copy of backgroundBlue, one for the last application; the dialog
        // stays.
        OkCase{"LettersInEdit3", {"51", "153", "abc", "120", "170", "210"}, 0, 2, false},
        // Each later copy that changes a text meets the letters again.
        OkCase{"LettersInEdit3AndObjectDiffers", {"51", "153", "abc", "1", "2", "3"}, 0, 5, false},
        // Copies before the bad one still draw.
        OkCase{"BackgroundThenLetters", {"0", "0", "abc", "120", "170", "210"}, 2, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourDialogTest, PureRedBackground) {
    Type({"255", "0", "0", "120", "170", "210"});
    QTest::mouseClick(Button("okButton"), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(Near(GrabView().pixel(5, 5), 255, 0, 0));
    EXPECT_TRUE(Errors.Messages.empty());
}

TEST_F(ColourDialogTest, FirstShowingPresentsTheStartingTexts) {
    QStringList texts;
    for (int i = 1; i <= 6; ++i)
        texts << Colour->ColourEdit(i)->text();
    EXPECT_EQ(texts, (QStringList{"0", "0", "0", "120", "170", "210"}));
}

TEST_F(ColourDialogTest, CancelKeepsTheTypedTextsAndChangesNothing) {
    const std::uint64_t before = Frames();
    Colour->ColourEdit(2)->setFocus();
    Colour->ColourEdit(2)->selectAll();
    QTest::keyClicks(Colour->ColourEdit(2), "x-9");
    QTest::mouseClick(Button("cancelButton"), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Colour->isVisible());
    EXPECT_EQ(MainTexts(), opened);
    EXPECT_EQ(Frames(), before); // typing in the dialog draws nothing
    EXPECT_TRUE(Errors.Messages.empty());
    Form->onColour();
    EXPECT_TRUE(Colour->isVisible());
    EXPECT_EQ(Colour->ColourEdit(2)->text(), "x-9");
}

TEST_F(ColourDialogTest, EnterActsAsOkAndEscapeDoesNothing) {
    Type(opened);
    Colour->activateWindow();
    Colour->ColourEdit(5)->setFocus();
    QTest::keyClick(Colour->ColourEdit(5), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(Colour->isVisible());
    const std::uint64_t before = Frames();
    QTest::keyClick(Colour->ColourEdit(5), Qt::Key_Return);
    Settle();
    EXPECT_FALSE(Colour->isVisible());
    EXPECT_EQ(Frames() - before, 1u);
}

TEST_F(ColourDialogTest, LayoutAndTabOrder) {
    EXPECT_EQ(Colour->windowTitle(), "Colour");
    EXPECT_EQ(Colour->size(), QSize(296, 117));
    // A small window of the main window's own, with a close button only.
    EXPECT_EQ(Colour->windowType(), Qt::Dialog);
    EXPECT_FALSE(Colour->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(Button("okButton")->isDefault());
    EXPECT_EQ(Button("okButton")->geometry(), QRect(56, 88, 73, 20));
    EXPECT_EQ(Button("cancelButton")->geometry(), QRect(144, 88, 75, 20));
    const int xs[] = {136, 184, 240};
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(Colour->ColourEdit(i)->geometry(),
                  QRect(xs[(i - 1) % 3], i <= 3 ? 53 : 13, 25, 15));
    QWidget* order[] = {Colour->ColourEdit(4), Colour->ColourEdit(5), Colour->ColourEdit(6),
                        Colour->ColourEdit(3), Colour->ColourEdit(2), Colour->ColourEdit(1),
                        Button("okButton"),    Button("cancelButton")};
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_EQ(NextTabStop(order[i - 1]), order[i]) << i;
}

} // namespace
} // namespace pv::test
