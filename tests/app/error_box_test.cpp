// The error box itself (no recorder): caption, icon, OK, the full-stop rule, and a huge
// message shown shortened.
#include "app/error_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pv {
namespace {

struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Reads the modal box once it is up and presses its OK button.
SeenBox Answer(const std::function<void()>& report) {
    SeenBox seen;
    QTimer poll;
    // Runs in the box's own event loop while report() is still blocked. The early return lets the
    // poll try again until a visible box is up.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        // Read before the click, which closes the box.
        seen = {true, box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    // Blocks until the box is answered, so the poll has to be running already. If no box appears,
    // seen.shown stays false.
    report();
    return seen;
}

TEST(ErrorBoxTest, ReportsWithTitleIconOkAndFullStop) {
    const SeenBox seen =
        Answer([] { Guarded([] { throw std::runtime_error("File not found"); }); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Polyvane 1.3");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.text, "File not found.");
}

TEST(ErrorBoxTest, HugeMessageIsShownShortened) {
    const std::string huge = "'" + std::string(50'000'000, '7') + "' is not a valid integer value";
    const SeenBox seen = Answer([&] { ReportError(huge); });
    ASSERT_TRUE(seen.shown);
    // Of fifty million digits only a short text may be left, which must still hold its start, its
    // end and the ellipsis character U+2026.
    EXPECT_LT(seen.text.size(), 200);
    EXPECT_TRUE(seen.text.startsWith("'777"));
    EXPECT_TRUE(seen.text.endsWith("' is not a valid integer value."));
    EXPECT_TRUE(seen.text.contains(QChar(0x2026)));
}

TEST(ErrorBoxTest, RecorderGetsTheExactText) {
    std::vector<std::string> recorded;
    ErrorSink previous = SetErrorSink([&](const std::string& text) { recorded.push_back(text); });
    const std::string long_text =
        "'" + std::string(100'000, '7') + "' is not a valid integer value";
    Guarded([&] { throw std::runtime_error(long_text); });
    // An int is not a std::exception, so it carries no message and a fixed text is reported.
    Guarded([] { throw 42; });
    // Put back before the assertions: a failing ASSERT_EQ returns at once and would leave a sink
    // that refers to the dead vector.
    SetErrorSink(std::move(previous));
    ASSERT_EQ(recorded.size(), 2u);
    // The sink gets all 100,000 digits with the stop added; only the box shortens.
    EXPECT_EQ(recorded[0], long_text + ".");
    EXPECT_EQ(recorded[1], "Unknown error.");
}

} // namespace
} // namespace pv
