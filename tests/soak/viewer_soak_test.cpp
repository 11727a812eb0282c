// One viewer session under a long run of random user actions with a fixed seed: openings of
// good, broken and missing files (directly, through the open dialog and the recent files),
// drags with either button, the wheel, the view keys, Fit and Reset, render modes, block
// buttons, texts in the colour edits, the colour dialog's OK and Cancel, the About box,
// reloads, saved pictures, resizes. After every action the main window must be in a state the
// viewer can be in, and every report must be one that the action can give. At the end the
// same file is opened 200 times: the memory must stay where the first openings left it.
#include "app/about_box.h"
#include "app/colour_dialog.h"
#include "app/error_box.h"
#include "app/gl_window.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "viewer/startup_file.h"

#include "check/reference_text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pv {
namespace {

namespace fs = std::filesystem;

// AddressSanitizer or ThreadSanitizer, as GCC and clang tell them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr std::uint32_t kSeed = 20261215;
// Fewer under the sanitizers, which run the viewer several times slower.
constexpr int kActions = kSanitized ? 1500 : 3000;
constexpr int kOpenings = kSanitized ? 50 : 200;

std::string Lines(std::initializer_list<const char*> items) {
    std::string out;
    for (const char* item : items)
        out += std::string(item) + "\r\n";
    return out;
}

std::string Face(const char* const (&c)[12]) {
    std::string out = Lines({"0", "3DFACE", "8", "0"});
    const char* const codes[12] = {"10", "20", "30", "11", "21", "31",
                                   "12", "22", "32", "13", "23", "33"};
    for (int i = 0; i < 12; ++i)
        out += std::string(codes[i]) + "\r\n" + c[i] + "\r\n";
    return out;
}

const std::string kHead = Lines({"0", "SECTION", "2", "ENTITIES"});
const std::string kTail = Lines({"0", "ENDSEC", "0", "EOF"});
const char* const kSquare[12] = {"0", "0", "0", "1", "0", "0", "1", "1", "0", "0", "1", "0"};

/// A file to open and the one report its opening must give ("" for none).
struct ModelFile {
    std::string Path;
    std::string Report;
};

/// Files of every kind in a temporary folder, removed at the end.
class Files {
public:
    Files() {
        std::string pattern = (fs::temp_directory_path() / "polyvane-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        const char* const edge[12] = {"-3.4e38", "0",      "0", "3.4e38", "0",      "0",
                                      "0",       "3.4e38", "0", "0",      "3.4e38", "0"};
        const char* const huge[12] = {"1e39", "0", "0", "1", "0", "0",
                                      "1",    "1", "0", "1", "1", "0"};
        Good.push_back({Write("square.dxf", kHead + Face(kSquare) + kTail), ""});
        Good.push_back({Write("lf.dxf", ToLf(kHead + Face(kSquare) + kTail)), ""});
        Good.push_back({Write("empty.dxf", ""), ""});
        Good.push_back({Write("binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) +
                                                std::string(4096, '\x07')),
                        ""});
        for (const char* sample : {"cube.dxf", "house.dxf", "cylinder.dxf"})
            Good.push_back({std::string(POLYVANE_SAMPLES_DIR "/") + sample, ""});
        Bad.push_back({Write("broken.dxf", kHead + Face(kSquare) + Lines({"abc", "0"})),
                       "'abc' is not a valid integer value."});
        Bad.push_back({Write("huge.dxf", kHead + Face(kSquare) + Face(huge) + kTail),
                       "Floating point overflow."});
        Bad.push_back({Write("edge.dxf", kHead + Face(edge) + kTail), "Floating point overflow."});
        Bad.push_back({Write("last-line.dxf", kHead), "'' is not a valid integer value."});
        Bad.push_back({(root_ / "missing.dxf").string(), "File not found."});
        Bad.push_back({(root_ / "no-folder" / "a.dxf").string(), "Invalid filename."});
        Bad.push_back({root_.string(), "File access denied."});
        const fs::path fifo = root_ / "pipe.dxf";
        if (::mkfifo(fifo.c_str(), 0644) == 0)
            Bad.push_back({fifo.string(), "File access denied."});
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    ~Files() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::vector<ModelFile> Good, Bad;

    fs::path Path(const char* name) const { return root_ / name; }

private:
    static std::string ToLf(std::string text) {
        std::string out;
        for (const char c : text)
            if (c != '\r') out += c;
        return out;
    }
    std::string Write(const char* name, const std::string& text) {
        const fs::path file = root_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    fs::path root_;
};

/// Texts for the colour edits: numbers in and out of the byte range and in other bases, and
/// texts that the conversion rejects (fewer of those, so that changes also go through).
const std::vector<std::string> kNumberTexts = {"0",   "255",        "51",          "120",  "300",
                                               "-1",  "$FF",        "0x10",        " 12",  "+7",
                                               "x7F", "2147483647", "-2147483648", "65535"};
const std::vector<std::string> kOtherTexts = {"",    "abc", "-",  "1e3",        "4.5",
                                              "12 ", "\t1", "0X", "2147483648", "99999999999"};

/// Resident memory of the process in KiB.
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class Soak {
public:
    Soak() : random_(kSeed) {
        previousSink_ = SetErrorSink([this](const std::string& text) { reports_.push_back(text); });
        TViewerEnvironment environment;
        environment.TimeOfDay = [this] { return clock_; };
        environment.IsFile = IsExistingRegularFile;
        environment.DecimalSeparator = QStringLiteral(".");
        // Settings of the session's own, so the recent files are there to choose from.
        environment.Settings =
            TSettings::IniFile(QString::fromStdString(files_.Path("polyvane.ini").string()));
        form_ = std::make_unique<TForm1>(std::move(environment));
        colour_ = std::make_unique<TColour>(*form_, form_.get());
        about_ = std::make_unique<TAbout>(form_.get());
        form_->SetDialogs(colour_.get(), about_.get());
        form_->show();
        if (!QTest::qWaitForWindowExposed(form_.get()) ||
            !QTest::qWaitForWindowExposed(&form_->View()))
            ADD_FAILURE() << "the main window did not show";
        Settle();
    }
    ~Soak() {
        colour_->hide();
        about_->hide();
        form_->close();
        SetErrorSink(std::move(previousSink_));
    }
    Soak(const Soak&) = delete;
    Soak& operator=(const Soak&) = delete;

    void Run(int actions) {
        for (int i = 0; i < actions && !::testing::Test::HasFatalFailure(); ++i) {
            clock_ = std::fmod(clock_ + Pick(1, 5000) / 86400000.0, 1.0);
            const std::size_t before = reports_.size();
            Act(Pick(0, 119));
            if (Pick(0, 9) == 0) Settle();
            CheckState(before);
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "after action " << i << "; the last actions:\n" << History();
                return;
            }
        }
    }

    /// Resident memory and heap in use, in KiB.
    struct Memory {
        long Resident = 0;
        long Heap = 0;
    };

    /// Opens `file` `count` times and returns the memory after the first opening, after the
    /// `warm`th and after the last.
    std::array<Memory, 3> OpenRepeatedly(const std::string& file, int count, int warm) {
        std::array<Memory, 3> memory{};
        for (int i = 1; i <= count; ++i) {
            Open({file, ""});
            Settle();
            const int at = i == 1 ? 0 : i == warm ? 1 : i == count ? 2 : -1;
            if (at >= 0)
                memory[static_cast<std::size_t>(at)] = {
                    ResidentKiB(), static_cast<long>(mallinfo2().uordblks / 1024)};
        }
        return memory;
    }

    const std::vector<std::string>& Reports() const { return reports_; }

private:
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    template <class T> const T& PickFrom(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Pick(0, static_cast<int>(items.size()) - 1))];
    }
    const std::string& ColourText() {
        return Pick(0, 5) == 0 ? PickFrom(kOtherTexts) : PickFrom(kNumberTexts);
    }
    template <class T> T* Child(const char* name) const {
        T* child = form_->findChild<T*>(QString::fromLatin1(name));
        if (child == nullptr) ADD_FAILURE() << "no " << name;
        return child;
    }

    static void Settle() {
        for (int i = 0; i < 2; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    void Note(const std::string& action) {
        history_.push_back(action);
        if (history_.size() > 25) history_.pop_front();
    }
    std::string History() const {
        std::string out;
        for (const std::string& h : history_)
            out += "  " + h + "\n";
        return out;
    }

    void Act(int roll) {
        if (roll < 8) return Open(PickFrom(files_.Good));
        if (roll < 16) return Open(PickFrom(files_.Bad));
        if (roll < 18) return OpenThroughDialog();
        if (roll < 45) return Drag();
        if (roll < 50) return Hover();
        if (roll < 60) return RenderMode();
        if (roll < 68) return Block();
        if (roll < 82) return EditColour();
        if (roll < 92) return ColourDialog();
        if (roll < 96) return About();
        if (roll < 100) return Resize();
        if (roll < 105) return Wheel();
        if (roll < 111) return ViewKey();
        if (roll < 113) return ViewCommand();
        if (roll < 116) return Reload();
        if (roll < 117) return SavePicture();
        return onOpenRecent();
    }

    void Open(const ModelFile& file) {
        Note("open " + file.Path);
        last_ = file;
        const std::size_t before = reports_.size();
        form_->OpenDialog.FileName = file.Path;
        Guarded([this] { form_->DoFileOpen(); });
        ExpectReports(before, file.Report);
        opened_ = true;
    }

    /// The open dialog, run as the user does: it is accepted with a file or cancelled.
    void OpenThroughDialog() {
        const bool accept = Pick(0, 1) == 1;
        const ModelFile file = accept ? PickFrom(files_.Good) : ModelFile{};
        Note(accept ? "open dialog, choose " + file.Path : "open dialog, cancel");
        const std::size_t before = reports_.size();
        bool shown = false;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The dialog may be drawn by the platform (then no widget of it is visible), so it
            // is looked for among the windows rather than as the active modal widget. The
            // choice is made again until the dialog has gone.
            QFileDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
            if (dialog == nullptr) return;
            shown = true;
            if (!accept || ++ticks > 250) {
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            // As the user does: the whole path typed into the name field, then Open. The
            // dialog starts with the file opened last chosen in its list; typing into the
            // field, which has the keyboard then, takes that choice back. Here the dialog
            // need not have the keyboard yet, so the choice is taken back by hand.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                if (auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                    list->clearSelection();
                name->setText(QString::fromStdString(file.Path));
            } else
                dialog->selectFile(QString::fromStdString(file.Path));
            static_cast<QDialog*>(dialog)->accept();
        });
        timer.start();
        QTest::mouseClick(Child<QToolButton>("openButton"), Qt::LeftButton);
        timer.stop();
        EXPECT_TRUE(shown) << "the open dialog did not show";
        EXPECT_LE(ticks, 250) << "the open dialog did not take the file";
        ExpectReports(before, "");
        if (accept && ticks <= 250) {
            EXPECT_EQ(fs::path(form_->OpenDialog.FileName).filename(),
                      fs::path(file.Path).filename());
            opened_ = true;
            last_ = file;
        }
    }

    QPoint ViewPoint() {
        const QSize size = form_->View().size();
        return {Pick(0, std::max(0, size.width() - 1)), Pick(0, std::max(0, size.height() - 1))};
    }

    void Drag() {
        const Qt::MouseButton button = Pick(0, 1) ? Qt::LeftButton : Qt::RightButton;
        const Qt::KeyboardModifiers keys = Pick(0, 4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        const int moves = Pick(0, 12);
        Note("drag with the " + std::string(button == Qt::LeftButton ? "left" : "right") +
             " button, " + std::to_string(moves) + " moves");
        TGlWindow* view = &form_->View();
        const std::size_t before = reports_.size();
        QTest::mousePress(view, button, keys, ViewPoint());
        for (int i = 0; i < moves; ++i)
            QTest::mouseMove(view, ViewPoint());
        const bool complete = form_->Model().HasManipulator();
        const std::int32_t frames = form_->Model().FrameCount;
        clock_ = std::fmod(clock_ + Pick(0, 2000) / 86400000.0, 1.0);
        QTest::mouseRelease(view, button, keys, ViewPoint());
        ExpectReports(before, "");
        if (!Child<QWidget>("viewPanel")->isEnabled()) return;
        // Moves draw and count only with a model opened completely.
        EXPECT_EQ(frames, complete ? moves : 0);
        const QString readout = form_->StatusText(1);
        EXPECT_TRUE(readout.isEmpty() || readout.startsWith("Frames per second : "))
            << readout.toStdString();
    }

    void Hover() {
        Note("moves without a button");
        const std::size_t before = reports_.size();
        for (int i = Pick(1, 5); i > 0; --i)
            QTest::mouseMove(&form_->View(), ViewPoint());
        ExpectReports(before, "");
    }

    void RenderMode() {
        const int which = Pick(0, 2);
        const bool byMenu = Pick(0, 1) == 1;
        const char* const items[3] = {"actionSolid", "actionWireframe", "actionPoints"};
        const char* const buttons[3] = {"solidButton", "wireframeButton", "pointsButton"};
        Note(std::string(byMenu ? "menu " : "button ") + (byMenu ? items : buttons)[which]);
        const std::size_t before = reports_.size();
        if (byMenu) {
            // A user reaches the items only through the "Object" menu.
            if (Child<QMenu>("objectMenu")->isEnabled()) Child<QAction>(items[which])->trigger();
        } else {
            QToolButton* button = Child<QToolButton>(buttons[which]);
            if (button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        }
        ExpectReports(before, "");
    }

    void Block() {
        static const char* const kBlockButtons[] = {"holdRotZ", "holdRotX", "holdRotY",
                                                    "holdDepth"};
        const std::string name = kBlockButtons[Pick(1, 4) - 1];
        Note("click " + name);
        QToolButton* button = Child<QToolButton>(name.c_str());
        const std::size_t before = reports_.size();
        if (button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
        ExpectReports(before, "");
    }

    void EditColour() {
        const int number = Pick(1, 6);
        const std::string& text = ColourText();
        QLineEdit* edit = form_->ColourEdit(number);
        const QString old = edit->text();
        const std::size_t before = reports_.size();
        // Typing a tab would move the focus on; such a text is only ever pasted.
        if (Pick(0, 3) == 0 && edit->isEnabled() && text.find('\t') == std::string::npos) {
            Note("type '" + text + "' into Edit" + std::to_string(number));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromStdString(text));
        } else {
            Note("set Edit" + std::to_string(number) + " to '" + text + "'");
            edit->setText(QString::fromStdString(text));
        }
        CheckConversionReports(before);
        // A change that reports nothing converted all six texts.
        if (reports_.size() == before && edit->text() != old) ExpectAllEditsHoldIntegers();
    }

    void ColourDialog() {
        const bool ok = Pick(0, 2) != 0;
        if (Child<QMenu>("objectMenu")->isEnabled()) {
            Child<QAction>("actionColour")->trigger();
        } else if (!colour_->isVisible()) {
            Note("colour dialog: not reachable before a model is open");
            return;
        }
        Note(std::string("colour dialog, ") + (ok ? "OK" : "Cancel"));
        const std::size_t before = reports_.size();
        for (int n = Pick(0, 3); n > 0; --n)
            colour_->ColourEdit(Pick(1, 6))->setText(QString::fromStdString(ColourText()));
        QPushButton* button =
            colour_->findChild<QPushButton*>(QString::fromLatin1(ok ? "okButton" : "cancelButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        CheckConversionReports(before);
        if (!ok || reports_.size() == before) {
            EXPECT_FALSE(colour_->isVisible()) << (ok ? "OK" : "Cancel") << " hides the dialog";
        }
        if (colour_->isVisible() && Pick(0, 1) == 0) {
            Note("colour dialog, Cancel");
            QTest::mouseClick(colour_->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            EXPECT_FALSE(colour_->isVisible());
        }
    }

    void About() {
        Note("About, then OK");
        const std::size_t before = reports_.size();
        Child<QAction>("actionAbout")->trigger();
        EXPECT_TRUE(about_->isVisible());
        QPushButton* ok = about_->findChild<QPushButton*>("okButton");
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(about_->isVisible());
        ExpectReports(before, "");
    }

    void Wheel() {
        const int angle = Pick(-3, 3) * 60;
        Note("wheel " + std::to_string(angle));
        const std::size_t before = reports_.size();
        TGlWindow& view = form_->View();
        const QPointF at = ViewPoint();
        QWheelEvent event(at, view.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&view, &event);
        ExpectReports(before, "");
    }

    void ViewKey() {
        struct Key {
            Qt::Key Code;
            Qt::KeyboardModifiers Modifiers;
        };
        static const std::vector<Key> keys = {
            {Qt::Key_Up, Qt::NoModifier},      {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
            {Qt::Key_PageUp, Qt::NoModifier},  {Qt::Key_PageDown, Qt::NoModifier},
            {Qt::Key_Home, Qt::NoModifier},    {Qt::Key_Home, Qt::ControlModifier},
            {Qt::Key_Up, Qt::AltModifier}}; // the last is bound to nothing
        const Key& key = PickFrom(keys);
        const bool toView = Pick(0, 1) == 1;
        Note("key " + QKeySequence(key.Code | key.Modifiers).toString().toStdString() + " to the " +
             (toView ? "view" : "window"));
        const std::size_t before = reports_.size();
        if (toView)
            QTest::keyClick(&form_->View(), key.Code, key.Modifiers);
        else
            QTest::keyClick(form_.get(), key.Code, key.Modifiers);
        ExpectReports(before, "");
    }

    void ViewCommand() {
        const char* const items[] = {"actionFit", "actionResetView", "actionNearer",
                                     "actionSpinRight"};
        const char* item = items[Pick(0, 3)];
        Note(std::string("menu ") + item);
        const std::size_t before = reports_.size();
        // A user reaches them only through the "View" menu, and only while they are enabled.
        if (QAction* action = Child<QAction>(item); action->isEnabled()) action->trigger();
        ExpectReports(before, "");
    }

    void Reload() {
        QAction* reload = Child<QAction>("actionReload");
        Note(reload->isEnabled() ? "reload " + last_.Path : "reload: not yet possible");
        const std::size_t before = reports_.size();
        reload->trigger();
        ExpectReports(before, reload->isEnabled() ? last_.Report : "");
    }

    void SavePicture() {
        QAction* save = Child<QAction>("actionSavePicture");
        Note(save->isEnabled() ? "save picture" : "save picture: no model");
        const std::size_t before = reports_.size();
        const fs::path picture = files_.Path("view.png");
        std::error_code ignored;
        fs::remove(picture, ignored);
        Guarded([&] { form_->SavePicture(picture.string()); });
        ExpectReports(before, "");
        EXPECT_EQ(fs::exists(picture), form_->Model().HasManipulator());
    }

    void onOpenRecent() {
        QMenu* menu = Child<QMenu>("recentMenu");
        emit menu->aboutToShow();
        QList<QAction*> items;
        for (QAction* item : menu->actions())
            if (item->isEnabled()) items << item;
        if (!menu->isEnabled() || items.isEmpty()) {
            Note("open recent: nothing to choose");
            return;
        }
        QAction* item = items[Pick(0, static_cast<int>(items.size()) - 1)];
        const std::string file = item->data().toString().toStdString();
        Note("open recent " + file);
        const std::size_t before = reports_.size();
        item->trigger();
        // Only files that could be read at least in part are listed; the report is theirs.
        std::string report;
        for (const ModelFile& bad : files_.Bad)
            if (fs::path(bad.Path) == fs::path(file)) report = bad.Report;
        ExpectReports(before, report);
        last_ = {file, report};
        opened_ = true;
    }

    void Resize() {
        const QSize size(Pick(400, 900), Pick(300, 700));
        Note("resize to " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const std::size_t before = reports_.size();
        form_->resize(size);
        Settle();
        ExpectReports(before, "");
    }

    // Reports since `before`: exactly `expected`, or none for "".
    void ExpectReports(std::size_t before, const std::string& expected) {
        const std::vector<std::string> got(reports_.begin() + static_cast<long>(before),
                                           reports_.end());
        if (expected.empty()) {
            EXPECT_TRUE(got.empty()) << "unexpected report '" << got.front() << "'";
        } else {
            EXPECT_EQ(got, std::vector<std::string>{expected});
        }
    }

    // A report of the conversion error quotes a text that the integer conversion rejects.
    static void CheckConversionReport(const std::string& r) {
        const std::string tail = "' is not a valid integer value.";
        const bool form = r.size() >= tail.size() + 1 && r.front() == '\'' &&
                          r.compare(r.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(form) << "report '" << r << "'";
        if (!form) return;
        const std::string quoted = r.substr(1, r.size() - tail.size() - 1);
        EXPECT_FALSE(fuzz::ReferenceInt(quoted).has_value()) << "report '" << r << "'";
    }
    void CheckConversionReports(std::size_t before) const {
        for (std::size_t i = before; i < reports_.size(); ++i)
            CheckConversionReport(reports_[i]);
    }

    void ExpectAllEditsHoldIntegers() {
        for (int i = 1; i <= 6; ++i) {
            const std::string text = form_->ColourEdit(i)->text().toStdString();
            EXPECT_TRUE(fuzz::ReferenceInt(text).has_value())
                << "Edit" << i << " holds '" << text << "' and nothing was reported";
        }
    }

    void CheckState(std::size_t before) {
        // Exactly one render mode checked, in the menu and on the tool bar alike.
        const char* const items[3] = {"actionSolid", "actionWireframe", "actionPoints"};
        const char* const buttons[3] = {"solidButton", "wireframeButton", "pointsButton"};
        const TRenderMode modes[3] = {rmSolid, rmWireframe, rmPoints};
        int checked = 0, mode = -1;
        for (int i = 0; i < 3; ++i) {
            const bool item = Child<QAction>(items[i])->isChecked();
            const bool down = Child<QToolButton>(buttons[i])->isChecked();
            EXPECT_EQ(item, down) << items[i] << " and " << buttons[i] << " disagree";
            if (item) {
                ++checked;
                mode = i;
            }
        }
        EXPECT_EQ(checked, 1) << "render modes checked";

        // No model, a model opened completely, or one whose opening was broken off.
        const TViewerModel& m = form_->Model();
        if (!m.Scene) {
            EXPECT_FALSE(opened_) << "the model is gone after an opening";
            EXPECT_EQ(m.Entity, nullptr);
            EXPECT_EQ(m.Light, nullptr);
            EXPECT_EQ(m.Manipulator, nullptr);
        } else if (m.Manipulator) {
            ASSERT_NE(m.Entity, nullptr);
            ASSERT_NE(m.Light, nullptr);
            EXPECT_TRUE(m.Scene->Active);
            EXPECT_EQ(m.Scene->Entities, std::vector<Tentity*>{m.Entity.get()});
            EXPECT_EQ(m.Scene->Lights, std::vector<Tlight*>{m.Light.get()});
            EXPECT_EQ(m.Manipulator->Target, m.Entity.get());
            const char* const blocks[4] = {"holdRotZ", "holdRotX", "holdRotY", "holdDepth"};
            const int slotOf[4] = {4, 5, 6, 3};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(m.Manipulator->Blocked[slotOf[i]],
                          Child<QToolButton>(blocks[i])->isChecked())
                    << blocks[i];
        } else {
            ASSERT_NE(m.Entity, nullptr) << "a scene without its entity";
            EXPECT_EQ(m.Light, nullptr);
            EXPECT_FALSE(m.Scene->Active);
            EXPECT_TRUE(m.Scene->Entities.empty());
            EXPECT_TRUE(m.Scene->Lights.empty());
        }
        if (m.Entity && mode >= 0) {
            EXPECT_EQ(m.Entity->RenderMode, modes[mode]);
        }
        // The view commands keep the placement finite and the view scale a positive number.
        if (m.Entity) {
            EXPECT_TRUE(std::isfinite(m.Entity->Position.z));
            EXPECT_TRUE(std::isfinite(m.Entity->ViewScale) && m.Entity->ViewScale > 0);
        }
        // The view's commands and the picture are there exactly with a model opened completely.
        EXPECT_EQ(Child<QAction>("actionFit")->isEnabled(), m.Manipulator != nullptr);
        EXPECT_EQ(Child<QAction>("actionSavePicture")->isEnabled(), m.Manipulator != nullptr);

        // Only the reports that these actions can give.
        static const std::set<std::string> kFixed = {"File not found.", "Invalid filename.",
                                                     "File access denied.",
                                                     "Floating point overflow."};
        for (std::size_t i = before; i < reports_.size(); ++i)
            if (!kFixed.count(reports_[i])) CheckConversionReport(reports_[i]);
    }

    std::mt19937 random_;
    double clock_ = 0.5;
    bool opened_ = false;
    ModelFile last_; ///< the file opened last, as a reload opens it again
    Files files_;
    std::vector<std::string> reports_;
    ErrorSink previousSink_;
    std::deque<std::string> history_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TColour> colour_;
    std::unique_ptr<TAbout> about_;
};

TEST(ViewerSoak, RandomActionsKeepTheWindowSound) {
    Soak soak;
    soak.Run(kActions);
    std::cout << "[  NOTE    ] " << soak.Reports().size() << " reports in " << kActions
              << " actions\n";
}

TEST(ViewerSoak, RepeatedOpeningsKeepTheirMemory) {
    // The first few openings fill caches of Qt and Mesa once (about 2 MiB of heap); after
    // them an opening that kept even a few KiB would show over the remaining ones.
    constexpr int kWarm = 10;
    Soak soak;
    const auto memory =
        soak.OpenRepeatedly(std::string(POLYVANE_SAMPLES_DIR "/") + "torus.dxf", kOpenings, kWarm);
    std::cout << "[  NOTE    ] resident / heap in use, KiB: " << memory[0].Resident << " / "
              << memory[0].Heap << " after the first opening, " << memory[1].Resident << " / "
              << memory[1].Heap << " after " << kWarm << ", " << memory[2].Resident << " / "
              << memory[2].Heap << " after " << kOpenings << "\n";
    EXPECT_TRUE(soak.Reports().empty());
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' allocators hold freed memory (quarantine, history)";
    // What the warm-up fills varies with the machine's load (llvmpipe's threads and code):
    // 1.7 to 4.2 MiB of resident memory seen; after it, the openings keep theirs.
    EXPECT_LE(memory[2].Resident - memory[0].Resident, 8 * 1024) << "resident memory grew, in KiB";
    EXPECT_LE(memory[2].Resident - memory[1].Resident, 2 * 1024)
        << "resident memory grew after the first " << kWarm << " openings, in KiB";
    EXPECT_LE(memory[2].Heap - memory[0].Heap, 4 * 1024) << "heap in use grew, in KiB";
    EXPECT_LE(memory[2].Heap - memory[1].Heap, 512)
        << "heap in use grew after the first " << kWarm << " openings, in KiB";
}

} // namespace
} // namespace pv
