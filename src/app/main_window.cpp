#include "main_window.h"

#include "about_box.h"
#include "caption_room.h"
#include "colour_dialog.h"
#include "elided_label.h"
#include "error_box.h"
#include "error_text.h"
#include "file_watch.h"
#include "gl_window.h"
#include "opening_progress.h"
#include "timings.h"
#include "ui_main_window.h"
#include "viewer/frame_rate.h"
#include "viewer/mesh_summary.h"
#include "viewer/model_load.h"
#include "viewer/picture_file.h"
#include "viewer/read_summary.h"
#include "viewer/recent_files.h"
#include "viewer/startup_file.h"
#include "viewer/status_texts.h"
#include "viewer/window_place.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTime>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pv {

namespace {

constexpr int kViewWidth = 639; ///< Panel1 at the window's design size
constexpr int kViewHeight = 425;
/// The least height left to the view when the window is made small.
constexpr int kMinViewHeight = 40;
/// How long an opening runs before its progress shows, and how often it is looked at.
constexpr int kProgressAfterMs = 300;
constexpr int kProgressEveryMs = 50;

const char* const kStatusHelp =
    "drag mouse over the rendering. left button controls Rx, Ry. right button Rz and Z.";

// Runs a handler inside the error guard; for signal connections.
template <class F> auto Handler(F handler) {
    return [handler = std::move(handler)](auto&&...) { Guarded(handler); };
}

// Activates the layouts top down so that the widgets of a hidden window get their sizes.
void ActivateLayouts(QWidget* widget) {
    if (widget->layout()) widget->layout()->activate();
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        ActivateLayouts(child);
}

int DevicePixels(int logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

// The first local .dxf file among dropped addresses, or empty.
QString DroppedDxfFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && IsDxfFileName(url.toLocalFile())) return url.toLocalFile();
    return {};
}

QString FromFileSystem(const std::string& name) {
    return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileSystem(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The absolute form of a file name, so that the recent list finds the file again.
std::string Absolute(const std::string& name) {
    return ToFileSystem(QFileInfo(FromFileSystem(name)).absoluteFilePath());
}

// Starts `dialog` in the folder of `fileName`, with that name filled in.
void StartAt(QFileDialog& dialog, const std::string& fileName) {
    if (fileName.empty()) return;
    const QFileInfo file(FromFileSystem(fileName));
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
}

} // namespace

TViewerEnvironment TViewerEnvironment::System(std::vector<std::string> arguments,
                                              bool allMeshesForThisRun) {
    TViewerEnvironment environment;
    environment.AllMeshesForThisRun = allMeshesForThisRun;
    environment.Arguments = std::move(arguments);
    environment.TimeOfDay = [] {
        const QTime now = QTime::currentTime();
        return pv::TimeOfDay(now.hour(), now.minute(), now.second(), now.msec());
    };
    environment.IsFile = IsExistingRegularFile;
    environment.DecimalSeparator = QLocale().decimalPoint();
    environment.Settings = TSettings::User();
    return environment;
}

bool TOpenDialog::Execute(QWidget* parent) {
    // Qt's own dialog on every desktop: a platform dialog would check the name itself.
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Filter);
    StartAt(dialog, FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = ToFileSystem(dialog.selectedFiles().front());
    return true;
}

bool TPictureDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("Save picture"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(Filter);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    StartAt(dialog, FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = ToFileSystem(dialog.selectedFiles().front());
    return true;
}

bool IsDxfFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive);
}

TForm1::TForm1(TViewerEnvironment environment, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), environment_(std::move(environment)),
      settings_(environment_.Settings ? std::move(environment_.Settings)
                                      : std::make_unique<TSettings>()) {
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kApplicationTitle)); // the version from the build
    ImageList1 = {QIcon(":/forms/open_folder.xpm"), QIcon(":/forms/solid_cube.xpm"),
                  QIcon(":/forms/wire_cube.xpm")};

    auto view = std::make_unique<TGlWindow>();
    view_ = view.get();
    viewContainer_ = QWidget::createWindowContainer(view.release(), ui->Panel1);
    viewContainer_->setObjectName("Panel1View");
    // The view takes the keyboard when clicked or tabbed to, for the view commands' keys.
    viewContainer_->setFocusPolicy(Qt::StrongFocus);
    ui->Panel1Layout->addWidget(viewContainer_);
    ui->Panel1->setMinimumHeight(kMinViewHeight);

    CreateStatusPanels();
    ui->ReloadOnChange1->setChecked(settings_->ReloadOnChange());
    ui->ReadAllMeshes1->setChecked(environment_.AllMeshesForThisRun || settings_->AllMeshes());
    recentFiles_ = settings_->RecentFiles();
    watch_ = std::make_unique<TFileWatch>([this] { Guarded([this] { FileChanged(); }); });

    setAcceptDrops(true);
    ConnectHandlers();
    ConnectViewCommands();
    FillRecentMenu();
    FitLayoutToFont();
    PlaceWindow();
    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::SetDialogs(TColour* colour, TAbout* about) {
    colour_ = colour;
    about_ = about;
}

void TForm1::CreateStatusPanels() {
    for (int i = 0; i < 2; ++i) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ui->StatusBar1->addWidget(panel);
        statusPanels_[i] = panel;
    }
    // The last panel takes what the others leave and gives way first.
    statusPanel2_ = new TElidedLabel(ui->StatusBar1);
    statusPanel2_->setObjectName(QStringLiteral("StatusPanel2"));
    statusPanel2_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ui->StatusBar1->addWidget(statusPanel2_, 1);
    statusPanels_[0]->setText(kStatusHelp);
    // Shown only while an opening runs.
    progressPanel_ = new TProgressPanel(ui->StatusBar1);
    ui->StatusBar1->addPermanentWidget(progressPanel_);
    progressPanel_->hide();
    connect(progressPanel_->CancelButton(), &QPushButton::clicked, this,
            [this] { CancelOpening(); });
}

void TForm1::FitLayoutToFont() {
    ensurePolished();
    // The bands of the cool bar place their controls by hand: each grows by what its
    // captions need beyond the design widths, and the bands after it move along.
    for (QWidget* band : {ui->ToolBar1, ui->ToolBar2, ui->Panel2, ui->Panel3, ui->Panel4}) {
        const int growth = FitCaptions(band);
        if (growth > 0) band->setFixedWidth(band->minimumWidth() + growth);
    }
    // The help text whole, and the rate panel as wide as its widest readout.
    statusPanels_[0]->setFixedWidth(CaptionNeed(statusPanels_[0]));
    int rateWidth = 0;
    for (const std::string& text : WidestRateTexts(environment_.DecimalSeparator.toStdString())) {
        const QSignalBlocker quiet(statusPanels_[1]);
        statusPanels_[1]->setText(QString::fromStdString(text));
        rateWidth = std::max(rateWidth, CaptionNeed(statusPanels_[1]));
    }
    statusPanels_[1]->clear();
    statusPanels_[1]->setFixedWidth(rateWidth);

    // The smallest window in which nothing overlaps: the wider of the cool bar's rows and
    // the status bar's fixed panels, and the bars' heights with a strip of view between.
    LayOutNow();
    const int width =
        std::max(ui->CoolBar1->sizeHint().width(), ui->StatusBar1->minimumSizeHint().width());
    const int height = ui->MainMenu1->sizeHint().height() + ui->CoolBar1->sizeHint().height() +
                       kMinViewHeight + ui->StatusBar1->sizeHint().height();
    setMinimumSize(width, height);
}

void TForm1::ConnectHandlers() {
    connect(ui->Open1, &QAction::triggered, this, Handler([this] { Open1Click(); }));
    connect(ui->ToolButton1, &QToolButton::clicked, this, Handler([this] { Open1Click(); }));
    connect(ui->Exit1, &QAction::triggered, this, Handler([this] { close(); }));
    connect(ui->Reload1, &QAction::triggered, this, Handler([this] { Reload1Click(); }));
    connect(ui->ReloadOnChange1, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { ReloadOnChange1Click(on); }); });
    connect(ui->ReadAllMeshes1, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { ReadAllMeshes1Click(on); }); });
    connect(ui->SavePicture1, &QAction::triggered, this, Handler([this] { SavePicture1Click(); }));
    connect(ui->RecentFiles1, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    for (QAction* item : {ui->Solid1, ui->Wireframe1, ui->Points1})
        connect(item, &QAction::triggered, this, Handler([this, item] { Solid1Click(item); }));
    connect(ui->Colour1, &QAction::triggered, this, Handler([this] { Colour1Click(); }));
    connect(ui->About1, &QAction::triggered, this, Handler([this] { About1Click(); }));
    connect(ui->ToolButton2, &QToolButton::clicked, this, Handler([this] { ToolButton2Click(); }));
    connect(ui->ToolButton3, &QToolButton::clicked, this, Handler([this] { ToolButton3Click(); }));
    connect(ui->ToolButton4, &QToolButton::clicked, this, Handler([this] { ToolButton4Click(); }));
    connect(ui->SpeedButton1, &QToolButton::clicked, this,
            Handler([this] { SpeedButton1Click(); }));
    connect(ui->SpeedButton2, &QToolButton::clicked, this,
            Handler([this] { SpeedButton2Click(); }));
    connect(ui->SpeedButton3, &QToolButton::clicked, this,
            Handler([this] { SpeedButton3Click(); }));
    connect(ui->SpeedButton4, &QToolButton::clicked, this,
            Handler([this] { SpeedButton4Click(); }));
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = ColourEdit(i);
        connect(edit, &QLineEdit::textChanged, this, Handler([this, edit] { ChangeColour(edit); }));
    }

    // The view panel reports mouse events only while it is enabled.
    auto mouse = [this](void (TForm1::*handler)(TShiftState, int, int)) {
        return [this, handler](TShiftState shift, int x, int y) {
            if (ui->Panel1->isEnabled()) Guarded([&] { (this->*handler)(shift, x, y); });
        };
    };
    view_->OnMouseDown = mouse(&TForm1::Panel1MouseDown);
    view_->OnMouseMove = mouse(&TForm1::Panel1MouseMove);
    view_->OnMouseUp = mouse(&TForm1::Panel1MouseUp);
    view_->OnWheel = [this](int steps) {
        if (ui->Panel1->isEnabled()) Guarded([&] { Panel1Wheel(steps); });
    };
    view_->OnKey = [this](int key, Qt::KeyboardModifiers modifiers) {
        return ViewKey(key, modifiers);
    };
    view_->OnExposed = [this] { Guarded([this] { ViewChanged(); }); };
    view_->OnResized = [this] { Guarded([this] { ViewChanged(); }); };
}

void TForm1::ConnectViewCommands() {
    struct TCommand {
        QAction* Item;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        std::function<void()> Run;
    };
    const TCommand commands[] = {
        {ui->FitInView1, Qt::Key_Home, Qt::NoModifier,
         [this] { model_.FitInView(view_->PixelWidth(), view_->PixelHeight()); }},
        {ui->ResetView1, Qt::Key_Home, Qt::ControlModifier, [this] { model_.ResetView(); }},
        {ui->Nearer1, Qt::Key_PageUp, Qt::NoModifier, [this] { model_.MoveNearer(1); }},
        {ui->Farther1, Qt::Key_PageDown, Qt::NoModifier, [this] { model_.MoveNearer(-1); }},
        {ui->TurnXMinus1, Qt::Key_Up, Qt::NoModifier, [this] { model_.Turn(TAxis::X, -5); }},
        {ui->TurnXPlus1, Qt::Key_Down, Qt::NoModifier, [this] { model_.Turn(TAxis::X, 5); }},
        {ui->TurnYMinus1, Qt::Key_Left, Qt::NoModifier, [this] { model_.Turn(TAxis::Y, -5); }},
        {ui->TurnYPlus1, Qt::Key_Right, Qt::NoModifier, [this] { model_.Turn(TAxis::Y, 5); }},
        {ui->TurnZMinus1, Qt::Key_Left, Qt::ShiftModifier, [this] { model_.Turn(TAxis::Z, -5); }},
        {ui->TurnZPlus1, Qt::Key_Right, Qt::ShiftModifier, [this] { model_.Turn(TAxis::Z, 5); }},
    };
    // The keys are no shortcuts of the items: a shortcut would also take them from the colour
    // edits. The window and the view hand them on instead (ViewKey); the menu shows them.
    for (const TCommand& command : commands) {
        connect(command.Item, &QAction::triggered, this, Handler(command.Run));
        viewKeys_.push_back({command.Key, command.Modifiers, command.Item});
    }
}

bool TForm1::ViewKey(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    for (const TViewKey& bound : viewKeys_) {
        if (bound.Key != key || bound.Modifiers != modifiers) continue;
        if (bound.Command->isEnabled()) bound.Command->trigger();
        return true;
    }
    return false;
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Keys that an edit leaves (Up, Page Up, ...) come here too: they stay with the edit.
    if (!qobject_cast<QLineEdit*>(focusWidget()) && ViewKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::PlaceWindow() {
    const int height = ui->MainMenu1->sizeHint().height() + ui->CoolBar1->sizeHint().height() +
                       kViewHeight + ui->StatusBar1->sizeHint().height();
    QRect place(260, 82, kViewWidth, height);
    if (const std::optional<QRect> remembered = settings_->WindowRect()) {
        const QScreen* screen = QGuiApplication::screenAt(remembered->center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : *remembered;
        const TRect placed = PlaceWithin(
            {remembered->x(), remembered->y(), remembered->width(), remembered->height()},
            {room.x(), room.y(), room.width(), room.height()}, minimumWidth(), minimumHeight());
        place = QRect(placed.X, placed.Y, placed.Width, placed.Height);
    }
    move(place.topLeft());
    resize(place.size().expandedTo(minimumSize()));
    LayOutNow();
}

void TForm1::LayOutNow() {
    ensurePolished();
    ActivateLayouts(this);
}

double TForm1::Now() const {
    return environment_.TimeOfDay();
}

void TForm1::FormCreate() {
    const std::string name = StartupFileName(environment_.Arguments);
    if (!environment_.IsFile(name)) return;
    OpenDialog1.FileName = name;
    DoFileOpen();
}

void TForm1::FormClose() {
    watch_->Watch(QString());
    model_.Release();
}

void TForm1::Open1Click() {
    if (OpenDialog1.Execute(this)) DoFileOpen();
}

void TForm1::DoFileOpen() {
    if (opening_) return; // one opening at a time: a drop or a reload meanwhile is ignored
    ShowOpening(RunOpening(OpenDialog1.FileName));
}

void TForm1::ShowOpening(TOpening::TResult read) {
    ReportTiming("model read");
    model_.Release();
    ui->Panel1->setEnabled(true);
    // No winId() on the panel or the container here: that would give them native windows of
    // their own, stacked above the view's window. The view creates its window itself.
    const qreal ratio = ui->Panel1->devicePixelRatioF();
    const int width = DevicePixels(ui->Panel1->width(), ratio);
    const int height = DevicePixels(ui->Panel1->height(), ratio);
    const auto closeIfAsked = [this] {
        if (closeAfterOpening_) QTimer::singleShot(0, this, [this] { close(); });
    };
    try {
        model_.Install(std::move(read), *view_, width, height);
    } catch (const TCancelled&) {
        // Stopped by the user: broken off like an error, and nothing to report in a box.
        AfterOpening(false, true);
        closeIfAsked();
        return;
    } catch (...) {
        AfterOpening(false);
        closeIfAsked();
        throw;
    }
    if (TimingsWanted()) view_->OnNextPresent = [] { ReportTiming("first frame shown"); };
    AfterOpening(true);
    closeIfAsked();
}

TOpenSettings TForm1::OpeningSettings() const {
    TOpenSettings settings;
    settings.AllMeshes = ui->ReadAllMeshes1->isChecked();
    // A reading of 3DFACEs that finds nothing tells what the other reading would find.
    settings.CountOtherReading = !settings.AllMeshes;
    settings.OpenSource = environment_.OpenSource;
    return settings;
}

TOpening::TResult TForm1::RunOpening(const std::string& fileName) {
    QEventLoop loop;
    opening_ = std::make_unique<TOpening>(fileName, OpeningSettings(), [&loop] {
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Before the main window shows (the file named on the command line), a small window of
    // its own shows the progress.
    if (!isVisible())
        progressWindow_ = std::make_unique<TProgressWindow>(FromFileSystem(fileName),
                                                            [this] { CancelOpening(); });
    {
        const TInputBlock block([this] { CancelOpening(); },
                                {progressPanel_->CancelButton(),
                                 progressWindow_ ? progressWindow_->CancelButton() : nullptr});
        QElapsedTimer clock;
        clock.start();
        QTimer tick;
        tick.setInterval(kProgressEveryMs);
        connect(&tick, &QTimer::timeout, this, [&] {
            if (clock.elapsed() < kProgressAfterMs || !opening_) return;
            if (progressWindow_) {
                progressWindow_->Show(opening_->Progress());
            } else {
                progressPanel_->Show(opening_->Progress());
                // In place of the help text, which does not apply while the reading holds
                // the input back: the bar and Cancel fit even the narrowest window.
                statusPanels_[0]->hide();
                progressPanel_->show();
            }
        });
        tick.start();
        if (!opening_->Done()) loop.exec();
    }
    progressPanel_->hide();
    statusPanels_[0]->show();
    progressWindow_.reset();
    TOpening::TResult read = opening_->Take();
    opening_.reset();
    return read;
}

void TForm1::CancelOpening() {
    if (opening_) opening_->Cancel();
}

QPushButton* TForm1::OpeningCancelButton() const {
    if (!opening_) return nullptr;
    if (progressWindow_)
        return progressWindow_->isVisible() ? progressWindow_->CancelButton() : nullptr;
    return progressPanel_->isVisible() ? progressPanel_->CancelButton() : nullptr;
}

void TForm1::ReadAllMeshes1Click(bool on) {
    // A reading asked for on the command line is for that run; a choice in the menu stays.
    if (!environment_.AllMeshesForThisRun || !on) {
        settings_->SetAllMeshes(on);
        settings_->Sync();
    }
}

void TForm1::AfterOpening(bool complete, bool cancelled) {
    if (complete) {
        for (QWidget* control :
             {static_cast<QWidget*>(ui->ToolBar2), static_cast<QWidget*>(ui->Panel2),
              static_cast<QWidget*>(ui->Panel3), static_cast<QWidget*>(ui->Panel4)})
            control->setEnabled(true);
        ui->Objectmode1->setEnabled(true);
    }
    view_->SetOverlayText(QString());
    if (model_.Entity) {
        BringControlsInLine();
        const std::size_t faces = model_.Entity->Faces.size();
        const std::size_t points = model_.Entity->Points.size();
        const TReadReport& report = model_.Report;
        std::optional<TSummaryText> hint;
        if (complete && !report.AllMeshes && report.Other) hint = OtherReadingHint(*report.Other);
        if (cancelled) {
            statusPanel2_->SetFullText(
                QStringLiteral("Opening cancelled after %1 faces").arg(faces));
        } else if (complete && report.AllMeshes) {
            const TSummaryText summary = AllMeshesSummary(faces, points, report.Stats);
            statusPanel2_->SetFullText(QString::fromStdString(summary.Short),
                                       QString::fromStdString(summary.Whole));
        } else if (hint) {
            statusPanel2_->SetFullText(QString::fromStdString(hint->Short),
                                       QString::fromStdString(hint->Whole));
            // Across the empty view too, until the next opening.
            view_->SetOverlayText(QString::fromStdString(hint->Whole));
        } else {
            statusPanel2_->SetFullText(QString::fromStdString(
                OpeningSummary(faces, points, complete, report.EntitiesFound)));
        }
    }
    RememberOpened();
    ShowModelState();
    if (complete) {
        model_.Repaint();
        viewContainer_->setFocus();
    } else {
        PaintEmptyView();
    }
}

void TForm1::RememberOpened() {
    const std::string& name = OpenDialog1.FileName;
    if (ui->ReloadOnChange1->isChecked()) watch_->Watch(FromFileSystem(name));
    if (!environment_.IsFile(name)) return;
    std::vector<std::string> list;
    for (const QString& file : recentFiles_)
        list.push_back(ToFileSystem(file));
    QStringList recent;
    for (const std::string& file : WithRecentFile(std::move(list), Absolute(name)))
        recent << FromFileSystem(file);
    // Opening the newest file again changes nothing to write.
    if (recent == recentFiles_) return;
    recentFiles_ = recent;
    settings_->SetRecentFiles(recent);
    settings_->Sync();
    FillRecentMenu();
}

void TForm1::FillRecentMenu() {
    QMenu* menu = ui->RecentFiles1;
    menu->clear();
    const QStringList files = recentFiles_;
    int number = 0;
    for (const QString& file : files) {
        if (file.isEmpty() || number == static_cast<int>(kRecentFileCount)) continue;
        ++number;
        QString text = file;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(number).arg(text));
        item->setData(file);
        // A file that has gone since stays listed, but cannot be chosen.
        item->setEnabled(environment_.IsFile(ToFileSystem(file)));
        const std::string name = ToFileSystem(file);
        connect(item, &QAction::triggered, this, Handler([this, name] { OpenRecent(name); }));
    }
    menu->setEnabled(number > 0);
}

void TForm1::ShowModelState() {
    const bool shown = model_.HasManipulator();
    for (QAction* item : ui->View1->actions())
        item->setEnabled(shown);
    ui->SavePicture1->setEnabled(shown);
    ui->Reload1->setEnabled(!OpenDialog1.FileName.empty());
}

void TForm1::BringControlsInLine() {
    ShowRenderMode(ui->Solid1);
    for (QToolButton* button :
         {ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3, ui->SpeedButton4})
        button->setChecked(false);
    // The new scene's background and the new entity's colour; no change handler runs.
    const char* const texts[6] = {"51", "153", "204", "120", "170", "210"};
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = ColourEdit(i);
        const QSignalBlocker blocker(edit);
        edit->setText(QString::fromLatin1(texts[i - 1]));
    }
}

void TForm1::ShowViewState(const TViewState& state) {
    QAction* const items[3] = {ui->Points1, ui->Wireframe1, ui->Solid1}; // by mode value
    if (state.RenderMode >= rmPoints && state.RenderMode <= rmSolid)
        ShowRenderMode(items[state.RenderMode]);
    const std::pair<QToolButton*, int> blocks[4] = {{ui->SpeedButton1, msRotationZ},
                                                    {ui->SpeedButton2, msRotationX},
                                                    {ui->SpeedButton3, msRotationY},
                                                    {ui->SpeedButton4, msPositionZ}};
    for (const auto& [button, slot] : blocks)
        button->setChecked(state.Blocked[slot]);
}

void TForm1::Reload1Click() {
    if (OpenDialog1.FileName.empty()) return;
    const TViewState state = model_.ViewState();
    QStringList texts;
    for (int i = 1; i <= 6; ++i)
        texts << ColourEdit(i)->text();
    DoFileOpen();
    model_.RestoreViewState(state);
    ShowViewState(state);
    // The edits as they were, also a text that was being typed; no change handler runs.
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = ColourEdit(i);
        const QSignalBlocker blocker(edit);
        edit->setText(texts[i - 1]);
    }
}

void TForm1::ReloadOnChange1Click(bool on) {
    settings_->SetReloadOnChange(on);
    settings_->Sync();
    watch_->Watch(on ? FromFileSystem(OpenDialog1.FileName) : QString());
}

void TForm1::FileChanged() {
    const std::string name = OpenDialog1.FileName;
    if (opening_ || name.empty() || !ui->ReloadOnChange1->isChecked()) return;
    TOpening::TResult read = RunOpening(name);
    if (read.Error) {
        // No box for a change the user did not ask for here: the panel says it, and the
        // model read before stays.
        try {
            std::rethrow_exception(read.Error);
        } catch (const TCancelled&) {
            statusPanel2_->SetFullText(QStringLiteral("Not reloaded: cancelled"));
        } catch (const std::exception& e) {
            statusPanel2_->SetFullText(
                QStringLiteral("Not reloaded: %1")
                    .arg(QString::fromStdString(ErrorBoxText(MessageOf(e)))));
        }
        return;
    }
    if (!model_.HasManipulator()) {
        // Nothing shown to keep: what was read is shown as the menu's opening shows it.
        ShowOpening(std::move(read));
        return;
    }
    const std::size_t faces = read.Entity->Faces.size(), points = read.Entity->Points.size();
    model_.ReplaceEntity(std::move(read.Entity));
    model_.Report = std::move(read.Report);
    statusPanel2_->SetFullText(
        QString::fromStdString(OpeningSummary(faces, points, true, model_.Report.EntitiesFound)));
}

void TForm1::SavePicture1Click() {
    if (!model_.HasManipulator()) return;
    if (PictureDialog1.FileName.empty() && !OpenDialog1.FileName.empty()) {
        const QFileInfo model(FromFileSystem(OpenDialog1.FileName));
        PictureDialog1.FileName =
            ToFileSystem(model.absoluteDir().filePath(model.completeBaseName() + ".png"));
    }
    if (PictureDialog1.Execute(this)) SavePicture(PictureDialog1.FileName);
}

void TForm1::SavePicture(const std::string& fileName) {
    if (!model_.HasManipulator()) return;
    WritePngReplacing(fileName, model_.Picture(view_->PixelWidth(), view_->PixelHeight()));
    statusPanel2_->SetFullText(QStringLiteral("Picture saved: %1").arg(FromFileSystem(fileName)));
}

void TForm1::OpenRecent(const std::string& fileName) {
    OpenDialog1.FileName = fileName;
    DoFileOpen();
}

void TForm1::Panel1Wheel(int steps) {
    model_.Wheel(steps);
}

void TForm1::Panel1MouseDown(TShiftState, int, int) {
    model_.MouseDown(Now());
}

void TForm1::Panel1MouseMove(TShiftState shift, int x, int y) {
    model_.MouseMove(shift, x, y);
}

void TForm1::Panel1MouseUp(TShiftState, int, int) {
    const std::string text = model_.MouseUp(Now(), environment_.DecimalSeparator.toStdString());
    statusPanels_[1]->setText(QString::fromStdString(text));
}

void TForm1::Colour1Click() {
    if (!colour_) return;
    colour_->show();
    colour_->raise();
    colour_->activateWindow();
}

void TForm1::About1Click() {
    if (!about_) return;
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void TForm1::ShowRenderMode(QAction* item) {
    QAction* const items[3] = {ui->Solid1, ui->Wireframe1, ui->Points1};
    QToolButton* const buttons[3] = {ui->ToolButton2, ui->ToolButton3, ui->ToolButton4};
    for (int i = 0; i < 3; ++i) {
        items[i]->setChecked(false);
        buttons[i]->setChecked(false);
    }
    for (int i = 0; i < 3; ++i) {
        if (items[i] != item) continue;
        items[i]->setChecked(true);
        buttons[i]->setChecked(true);
    }
}

void TForm1::Solid1Click(QAction* sender) {
    const TRenderMode mode = sender == ui->Wireframe1 ? rmWireframe
                             : sender == ui->Points1  ? rmPoints
                                                      : rmSolid;
    ShowRenderMode(sender);
    model_.SetRenderMode(mode);
}

void TForm1::ToolButton2Click() {
    Solid1Click(ui->Solid1);
}
void TForm1::ToolButton3Click() {
    Solid1Click(ui->Wireframe1);
}
void TForm1::ToolButton4Click() {
    Solid1Click(ui->Points1);
}

void TForm1::SetBlocked(QToolButton* button, int slot) {
    model_.SetBlocked(slot, button->isChecked());
}

void TForm1::SpeedButton1Click() {
    SetBlocked(ui->SpeedButton1, msRotationZ);
}
void TForm1::SpeedButton2Click() {
    SetBlocked(ui->SpeedButton2, msRotationX);
}
void TForm1::SpeedButton3Click() {
    SetBlocked(ui->SpeedButton3, msRotationY);
}
void TForm1::SpeedButton4Click() {
    SetBlocked(ui->SpeedButton4, msPositionZ);
}

void TForm1::ChangeColour(QObject*) {
    std::string texts[6];
    for (int i = 0; i < 6; ++i)
        texts[i] = ColourEdit(i + 1)->text().toStdString();
    model_.ChangeColour({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
}

QLineEdit* TForm1::ColourEdit(int number) const {
    QLineEdit* const edits[6] = {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit6};
    return number >= 1 && number <= 6 ? edits[number - 1] : nullptr;
}

QString TForm1::StatusText(int panel) const {
    if (panel == 2) return statusPanel2_->FullText();
    return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

QStringList TForm1::RecentFiles() const {
    return recentFiles_;
}

void TForm1::ViewChanged() {
    if (!model_.ViewChanged(view_->PixelWidth(), view_->PixelHeight())) PaintEmptyView();
}

void TForm1::PaintEmptyView() {
    // No scene draws the view: it shows the plain panel, not what lay over it before.
    if (!model_.Scene || !model_.Scene->Active)
        view_->PaintBlank(ui->Panel1->palette().color(QPalette::Window));
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (opening_) {
        // The reading stops first; the window closes when the opening has ended.
        closeAfterOpening_ = true;
        opening_->Cancel();
        event->ignore();
        return;
    }
    settings_->SetWindowRect(QRect(pos(), size()));
    settings_->Sync();
    Guarded([this] { FormClose(); });
    event->accept();
    emit Closed();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedDxfFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = DroppedDxfFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    Guarded([this, &file] {
        OpenDialog1.FileName = ToFileSystem(file);
        DoFileOpen();
    });
}

} // namespace pv
