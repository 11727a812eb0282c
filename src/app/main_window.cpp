/*
 * Runs the main window: it passes menu, tool bar, mouse and drop events to the model and the
 * opening flow, and brings the controls back in line with the result. Files chosen in the dialog,
 * named at startup, picked from the recent list or dropped all go through OpenDialog.FileName and
 * DoFileOpen to flow_, and ShowOpening applies an opening's outcome. Handlers run inside Guarded,
 * which is the place where their errors are dealt with. The constructor's order matters, because
 * later parts hold references to earlier ones and the startup file needs all of them.
 */
#include "main_window.h"

#include "about_box.h"
#include "colour_dialog.h"
#include "crisp_icon.h"
#include "dialog_show.h"
#include "drawing_colours_item.h"
#include "elided_label.h"
#include "error_box.h"
#include "file_dialogs.h"
#include "file_names.h"
#include "gl_window.h"
#include "layers_dock.h"
#include "opening_progress.h"
#include "recent_menu.h"
#include "timings.h"
#include "ui_main_window.h"
#include "view_focus.h"
#include "viewer/frame_rate.h"
#include "viewer/mesh_summary.h"
#include "viewer/model_load.h"
#include "viewer/picture_file.h"
#include "viewer/startup_file.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTime>
#include <QUrl>

#include <cmath>
#include <utility>

namespace pv {

namespace {

// Runs a handler inside the error guard; for signal connections.
template <class F> auto Handler(F handler) {
    // The returned lambda accepts and drops whatever arguments a signal sends, so one handler
    // without parameters fits triggered(bool) as well as textChanged(QString). Handlers that need
    // the value, such as onReloadOnChange, are connected with a lambda of their own.
    return [handler = std::move(handler)](auto&&...) { Guarded(handler); };
}

// Rounds to the nearest pixel, halves away from zero: 333 at ratio 1.5 is 499.5 and gives 500.
int DevicePixels(int logical, qreal ratio) {
    return static_cast<int>(std::lround(logical * ratio));
}

// The first local .dxf file among dropped addresses, or empty.
QString DroppedDxfFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    // Other files in the same drop are passed over, and only the first match is opened.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && IsDxfFileName(url.toLocalFile())) return url.toLocalFile();
    return {};
}

} // namespace

TViewerEnvironment TViewerEnvironment::System(std::vector<std::string> arguments,
                                              bool allMeshesForThisRun,
                                              bool drawingColoursForThisRun) {
    TViewerEnvironment environment;
    environment.AllMeshesForThisRun = allMeshesForThisRun;
    environment.DrawingColoursForThisRun = drawingColoursForThisRun;
    environment.Arguments = std::move(arguments);
    environment.TimeOfDay = [] {
        const QTime now = QTime::currentTime();
        return pv::TimeOfDay(now.hour(), now.minute(), now.second(), now.msec());
    };
    environment.IsFile = IsExistingRegularFile;
    environment.DecimalSeparator = QLocale().decimalPoint();
    // One format for every count the window shows: the locale's.
    SetThousandsSeparator(QLocale().groupSeparator().toStdString());
    environment.Settings = TSettings::User();
    return environment;
}

// Only the ending counts, in any case: "PART.DXF" passes and "part.dxf.bak" does not. The file
// itself is not looked at.
bool IsDxfFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive);
}

// The settings are moved out of environment_ into settings_, so use settings_ from here on;
// environment_.Settings is then empty. An environment without settings gets a default TSettings.
TForm1::TForm1(TViewerEnvironment environment, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()), environment_(std::move(environment)),
      settings_(environment_.Settings ? std::move(environment_.Settings)
                                      : std::make_unique<TSettings>()) {
    ui->setupUi(this);
    setWindowTitle(QString::fromUtf8(kApplicationTitle)); // the version from the build
    ImageList = {CrispIcon(":/forms/open_folder.xpm"), CrispIcon(":/forms/solid_cube.xpm"),
                 CrispIcon(":/forms/wire_cube.xpm")};
    ui->openButton->setIcon(ImageList[0]);
    ui->actionOpen->setIcon(ImageList[0]);
    // The tool bar's fourth render mode, in its extension as a tool bar too narrow shows it.
    ui->renderModeMore->setIcon(style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    auto* moreModes = new QMenu(ui->renderModeMore);
    moreModes->setObjectName(QStringLiteral("renderModeMoreMenu"));
    moreModes->addAction(ui->actionSolidEdges);
    ui->renderModeMore->setMenu(moreModes);

    auto view = std::make_unique<TGlWindow>();
    view_ = view.get();
    // The container takes ownership of the view's window, hence the release; view_ stays behind as
    // a plain pointer for calls and must not be deleted here.
    viewContainer_ = QWidget::createWindowContainer(view.release(), ui->viewPanel);
    viewContainer_->setObjectName("viewContainer");
    // The view takes the keyboard when clicked or tabbed to, for the view commands' keys.
    viewContainer_->setFocusPolicy(Qt::StrongFocus);
    ui->viewPanelLayout->addWidget(viewContainer_);

    // The panels have to exist before flow_, which is given references to the progress panel and
    // the first status panel.
    CreateStatusPanels();
    TOpeningHost& host = *this;
    flow_ = std::make_unique<TOpeningFlow>(*this, host, model_, *progressPanel_, *statusPanels_[0]);
    // The check marks are set before ConnectHandlers runs, so toggled does not reach the handlers
    // that would store the values again. That is why flow_ is told separately on the next line.
    ui->actionReloadOnChange->setChecked(settings_->ReloadOnChange());
    flow_->SetReloadOnChange(settings_->ReloadOnChange());
    ui->actionReadAllMeshes->setChecked(environment_.AllMeshesForThisRun || settings_->AllMeshes());
    new TDrawingColoursItem(*ui->viewMenu, *this, model_, *settings_,
                            environment_.DrawingColoursForThisRun,
                            [this] { return ReadShownAgain(); });
    CreateLayersDock();
    recent_ =
        std::make_unique<TRecentMenu>(*ui->recentMenu, *settings_, environment_.IsFile,
                                      [this](const std::string& name) { onOpenRecent(name); });

    setAcceptDrops(true);
    ConnectHandlers();
    ConnectViewCommands();
    FitLayoutToFont();
    PlaceWindow();
    focus_ = new TViewFocus(
        *this, *viewContainer_, *ui->coolBar,
        {ColourEdit(1), ColourEdit(2), ColourEdit(3), ColourEdit(4), ColourEdit(5), ColourEdit(6)});
    // This comes last because an opening ends in ShowOpening, which uses recent_, layers_ and
    // focus_.
    Guarded([this] { openStartupFile(); });
}

TForm1::~TForm1() {
    // The dock is hidden as the window's children go, after this class's part of the window
    // is gone: it must not call back into it.
    if (layers_) layers_->disconnect(this);
}

// Either dialog may be null; its menu command then does nothing, and there is nothing to watch for
// focus.
void TForm1::SetDialogs(TColour* colour, TAbout* about) {
    colour_ = colour;
    about_ = about;
    for (QWidget* dialog : {static_cast<QWidget*>(colour), static_cast<QWidget*>(about)})
        if (dialog) focus_->WatchDialog(*dialog);
}

void TForm1::ConnectHandlers() {
    connect(ui->actionOpen, &QAction::triggered, this, Handler([this] { onOpen(); }));
    connect(ui->openButton, &QToolButton::clicked, this, Handler([this] { onOpen(); }));
    connect(ui->actionExit, &QAction::triggered, this, Handler([this] { close(); }));
    connect(ui->actionReload, &QAction::triggered, this, Handler([this] { onReload(); }));
    connect(ui->actionReloadOnChange, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { onReloadOnChange(on); }); });
    connect(ui->actionReadAllMeshes, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { onReadAllMeshes(on); }); });
    connect(ui->actionSavePicture, &QAction::triggered, this, Handler([this] { onSavePicture(); }));
    for (QAction* item : {ui->actionSolid, ui->actionWireframe, ui->actionPoints})
        connect(item, &QAction::triggered, this, Handler([this, item] { onRenderMode(item); }));
    connect(ui->actionColour, &QAction::triggered, this, Handler([this] { onColour(); }));
    connect(ui->actionAbout, &QAction::triggered, this, Handler([this] { onAbout(); }));
    connect(ui->solidButton, &QToolButton::clicked, this, Handler([this] { onRenderSolid(); }));
    connect(ui->wireframeButton, &QToolButton::clicked, this,
            Handler([this] { onRenderWireframe(); }));
    connect(ui->pointsButton, &QToolButton::clicked, this, Handler([this] { onRenderPoints(); }));
    connect(ui->holdRotZ, &QToolButton::clicked, this, Handler([this] { onHoldRotZ(); }));
    connect(ui->holdRotX, &QToolButton::clicked, this, Handler([this] { onHoldRotX(); }));
    connect(ui->holdRotY, &QToolButton::clicked, this, Handler([this] { onHoldRotY(); }));
    connect(ui->holdDepth, &QToolButton::clicked, this, Handler([this] { onHoldDepth(); }));
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = ColourEdit(i);
        connect(edit, &QLineEdit::textChanged, this, Handler([this, edit] { ChangeColour(edit); }));
    }

    // The view panel reports mouse events only while it is enabled.
    auto mouse = [this](void (TForm1::*handler)(TShiftState, int, int)) {
        return [this, handler](TShiftState shift, int x, int y) {
            if (ui->viewPanel->isEnabled()) Guarded([&] { (this->*handler)(shift, x, y); });
        };
    };
    view_->OnMouseDown = mouse(&TForm1::onViewMouseDown);
    view_->OnMouseMove = mouse(&TForm1::onViewMouseMove);
    view_->OnMouseUp = mouse(&TForm1::onViewMouseUp);
    view_->OnWheel = [this](int steps, int x, int y) {
        if (ui->viewPanel->isEnabled()) Guarded([&] { onViewWheel(steps, x, y); });
    };
    view_->OnMouseLeave = [this] { Guarded([this] { onViewMouseLeave(); }); };
    view_->OnKey = [this](int key, Qt::KeyboardModifiers modifiers) {
        return ViewKey(key, modifiers);
    };
    view_->OnExposed = [this] { Guarded([this] { ViewChanged(); }); };
    view_->OnResized = [this] { Guarded([this] { ViewChanged(); }); };
}

double TForm1::Now() const {
    return environment_.TimeOfDay();
}

// A startup name that is not an existing file is passed over without an error, and the window
// stays empty.
void TForm1::openStartupFile() {
    const std::string name = StartupFileName(environment_.Arguments);
    if (!environment_.IsFile(name)) return;
    OpenDialog.FileName = name;
    DoFileOpen();
}

// Reloading is switched off in flow_ only. Going through onReloadOnChange instead would store
// "off" as the user's choice.
void TForm1::releaseModel() {
    flow_->SetReloadOnChange(false);
    model_.Release();
}

void TForm1::onOpen() {
    if (OpenDialog.Execute(this)) DoFileOpen();
}

// Callers put the file into OpenDialog.FileName first. If the opening keeps the old model,
// ShowOpening sets the name back to the file shown.
void TForm1::DoFileOpen() {
    flow_->Open(OpenDialog.FileName, TOpeningCause::Open);
}

TOpenSettings TForm1::OpeningSettings() const {
    TOpenSettings settings;
    settings.AllMeshes = ui->actionReadAllMeshes->isChecked();
    // A reading of 3DFACEs that finds nothing tells what the other reading would find.
    settings.CountOtherReading = !settings.AllMeshes;
    AskDrawingColours(settings, model_);
    settings.OpenSource = environment_.OpenSource;
    return settings;
}

void TForm1::CancelOpening() {
    flow_->Cancel();
}

// Returns true when no file is shown or when the reading brought a new entity. Comparing addresses
// works because the new entity is already made while the old one is still held, so the two cannot
// share an address.
bool TForm1::ReadShownAgain() {
    if (flow_->ShownFile().empty()) return true;
    const Tentity* const before = model_.Entity.get();
    // A failed reading shows its error box here, and the caller learns of it by the model.
    Guarded([this] { flow_->Open(flow_->ShownFile(), TOpeningCause::Reload); });
    return model_.Entity.get() != before;
}

void TForm1::onReadAllMeshes(bool on) {
    // The shown file is read again at once; when that fails the item returns.
    if (!ReadShownAgain()) {
        // Without the blocker, putting the check mark back would emit toggled and start this
        // handler, and a further reading, again.
        const QSignalBlocker quiet(ui->actionReadAllMeshes);
        ui->actionReadAllMeshes->setChecked(!on);
        return;
    }
    // A reading asked for on the command line is for that run; a choice in the menu stays.
    if (!environment_.AllMeshesForThisRun || !on) {
        settings_->SetAllMeshes(on);
        settings_->Sync();
    }
}

// Applies what the flow decided. Keep leaves the model alone, Replace swaps the entity and report
// and leaves the render mode and hold buttons as they are, and Install starts afresh through
// InstallOpening, which resets those controls. The summary, the enabled commands and the focus are
// then brought up to date in all three cases.
void TForm1::ShowOpening(const std::string& fileName, TOpening::TResult read,
                         const TOpeningOutcome& outcome) {
    switch (outcome.Action) {
    case TOpeningAction::Keep:
        // The dialog starts again at the file shown.
        if (!flow_->ShownFile().empty()) OpenDialog.FileName = flow_->ShownFile();
        break;
    case TOpeningAction::Replace:
        model_.ReplaceEntity(std::move(read.Entity));
        model_.Report = std::move(read.Report);
        view_->SetOverlayText(QString::fromStdString(outcome.Overlay));
        recent_->Opened(fileName);
        break;
    case TOpeningAction::Install:
        view_->SetOverlayText(QString::fromStdString(outcome.Overlay));
        InstallOpening(std::move(read));
        recent_->Opened(fileName);
        break;
    }
    statusPanel2_->SetFullText(QString::fromStdString(outcome.Summary),
                               QString::fromStdString(outcome.SummaryWhole));
    ShowModelState();
    focus_->Give();
}

void TForm1::Reading(bool reading) {
    if (reading) {
        statusPanel2_->SetFullText(QString());
        view_->setCursor(Qt::BusyCursor);
    } else {
        view_->unsetCursor();
    }
}

// Puts a newly read model in place of the old one, which is released first. If Install throws, the
// tool bars and the object menu are not enabled here and the view is painted blank unless a scene
// is active.
void TForm1::InstallOpening(TOpening::TResult read) {
    ReportTiming("model read");
    model_.Release();
    ui->viewPanel->setEnabled(true);
    // No winId() on the panel or the container here: that would give them native windows of
    // their own, stacked above the view's window. The view creates its window itself.
    const qreal ratio = ui->viewPanel->devicePixelRatioF();
    const int width = DevicePixels(ui->viewPanel->width(), ratio);
    const int height = DevicePixels(ui->viewPanel->height(), ratio);
    bool complete = true;
    try {
        model_.Install(std::move(read), *view_, width, height);
    } catch (...) {
        // Broken off: the opening flow reports the error where its outcome says so.
        complete = false;
    }
    if (complete) {
        for (QWidget* control :
             {static_cast<QWidget*>(ui->renderModeBar), static_cast<QWidget*>(ui->blockPanel),
              static_cast<QWidget*>(ui->backgroundPanel), static_cast<QWidget*>(ui->objectPanel)})
            control->setEnabled(true);
        ui->objectMenu->setEnabled(true);
    }
    // A broken-off installation can still leave an entity, so this asks for the entity and not for
    // complete.
    if (model_.Entity) BringControlsInLine();
    if (complete) {
        // The callback is set before Repaint so that it catches the first frame. A view not yet on
        // the screen is left to ViewChanged, which runs when it is exposed.
        if (TimingsWanted()) view_->OnNextPresent = [] { ReportTiming("first frame shown"); };
        if (view_->isExposed()) model_.Repaint();
    } else {
        PaintEmptyView();
    }
}

// The loop sets every item of the View menu alike, so the exceptions must come after it. Reload
// depends on the file name instead of the model, and so stays available whenever a file is
// recorded as shown.
void TForm1::ShowModelState() {
    const bool shown = model_.HasManipulator();
    for (QAction* item : ui->viewMenu->actions())
        item->setEnabled(shown);
    // The projection is kept for the next model; the information says "no model".
    ui->actionOrthographic->setEnabled(true);
    ui->actionModelInformation->setEnabled(true);
    layers_->toggleViewAction()->setEnabled(true);
    layers_->Fill();
    ShowHeldCommands();
    ui->actionSavePicture->setEnabled(shown);
    ui->actionExportMesh->setEnabled(shown);
    ui->actionReload->setEnabled(!flow_->ShownFile().empty());
}

// Only the controls change here; the model is not told. The hold buttons are connected through
// clicked, which setChecked does not emit, so SetBlocked does not run.
void TForm1::BringControlsInLine() {
    ShowRenderMode(ui->actionSolid);
    for (QToolButton* button : {ui->holdRotZ, ui->holdRotX, ui->holdRotY, ui->holdDepth})
        button->setChecked(false);
    ui->actionMeasure->setChecked(false);
    // The new scene's background and the new entity's colour; no change handler runs.
    const char* const texts[6] = {"51", "153", "204", "120", "170", "210"};
    for (int i = 1; i <= 6; ++i) {
        QLineEdit* edit = ColourEdit(i);
        const QSignalBlocker blocker(edit);
        edit->setText(QString::fromLatin1(texts[i - 1]));
    }
}

void TForm1::onReload() {
    flow_->Reload();
}

void TForm1::onReloadOnChange(bool on) {
    settings_->SetReloadOnChange(on);
    settings_->Sync();
    flow_->SetReloadOnChange(on);
}

void TForm1::onSavePicture() {
    if (!model_.HasManipulator()) return;
    // A name is proposed only while the dialog has none. completeBaseName drops just the last
    // suffix, so "part.v2.dxf" gives "part.v2.png" in the model's own directory.
    if (PictureDialog.FileName.empty() && !flow_->ShownFile().empty()) {
        const QFileInfo model(FromFileSystem(flow_->ShownFile()));
        PictureDialog.FileName =
            ToFileSystem(model.absoluteDir().filePath(model.completeBaseName() + ".png"));
    }
    if (PictureDialog.Execute(this)) SavePicture(PictureDialog.FileName);
}

void TForm1::SavePicture(const std::string& fileName) {
    if (!model_.HasManipulator()) return;
    // The picture has the view's size in pixels. If writing throws, the message below is not
    // reached, so the panel does not claim a saved picture.
    WritePngReplacing(fileName, model_.Picture(view_->PixelWidth(), view_->PixelHeight()));
    statusPanel2_->SetFullText(QStringLiteral("Picture saved: %1").arg(FromFileSystem(fileName)));
}

void TForm1::onOpenRecent(const std::string& fileName) {
    OpenDialog.FileName = fileName;
    DoFileOpen();
}

// Wheel, move and release share one ending: the point panel is refreshed, then the model says
// through SettleIn what SettleLater is to be given. The model has to handle the event first, since
// both depend on its new state.
void TForm1::onViewWheel(int steps, int x, int y) {
    model_.WheelAt(steps, x, y);
    ShowPointStatus();
    SettleLater(model_.SettleIn());
}

void TForm1::onViewMouseDown(TShiftState shift, int x, int y) {
    model_.MouseDown(Now(), shift, x, y);
}

void TForm1::onViewMouseMove(TShiftState shift, int x, int y) {
    model_.MouseMove(shift, x, y);
    ShowPointStatus();
    SettleLater(model_.SettleIn());
}

void TForm1::onViewMouseUp(TShiftState shift, int x, int y) {
    const std::string text =
        model_.MouseUp(Now(), environment_.DecimalSeparator.toStdString(), shift, x, y);
    ShowRate(QString::fromStdString(text));
    ShowPointStatus();
    SettleLater(model_.SettleIn());
}

void TForm1::onViewMouseLeave() {
    model_.MouseLeft();
    ShowPointStatus();
}

void TForm1::onColour() {
    if (colour_) ShowDialog(*colour_);
}

void TForm1::onAbout() {
    if (about_) ShowDialog(*about_);
}

// Checks one mode and clears the others, in the menu and on the tool bar. For actionSolidEdges the
// menu checks that item alone, while shown becomes actionSolid, so solidButton and renderModeMore
// are both down.
void TForm1::ShowRenderMode(QAction* item) {
    QAction* const items[4] = {ui->actionSolid, ui->actionWireframe, ui->actionPoints,
                               ui->actionSolidEdges};
    for (QAction* each : items)
        each->setChecked(each == item);
    // The tool bar's band keeps the width of three buttons: solid with edges is the item of
    // its extension button, and shows as Solid there with the extension button down.
    const QAction* shown = item == ui->actionSolidEdges ? ui->actionSolid : item;
    QToolButton* const buttons[3] = {ui->solidButton, ui->wireframeButton, ui->pointsButton};
    // The loop pairs buttons with items by index and stops at 3, because the fourth item has no
    // button of its own.
    for (int i = 0; i < 3; ++i)
        buttons[i]->setChecked(items[i] == shown);
    ui->renderModeMore->setChecked(item == ui->actionSolidEdges);
}

// Every sender other than wireframe and points gives rmSolid. The tool bar buttons come here with
// the matching menu action, so both routes do the same.
void TForm1::onRenderMode(QAction* sender) {
    const TRenderMode mode = sender == ui->actionWireframe ? rmWireframe
                             : sender == ui->actionPoints  ? rmPoints
                                                           : rmSolid;
    ShowRenderMode(sender);
    model_.SetRenderMode(mode);
}

void TForm1::onRenderSolid() {
    onRenderMode(ui->actionSolid);
}
void TForm1::onRenderWireframe() {
    onRenderMode(ui->actionWireframe);
}
void TForm1::onRenderPoints() {
    onRenderMode(ui->actionPoints);
}

// By the time clicked arrives the button has its new state, so isChecked tells whether the
// movement in this slot is now to be held.
void TForm1::SetBlocked(QToolButton* button, int slot) {
    model_.SetBlocked(slot, button->isChecked());
    ShowHeldCommands();
}

void TForm1::onHoldRotZ() {
    SetBlocked(ui->holdRotZ, msRotationZ);
}
void TForm1::onHoldRotX() {
    SetBlocked(ui->holdRotX, msRotationX);
}
void TForm1::onHoldRotY() {
    SetBlocked(ui->holdRotY, msRotationY);
}
void TForm1::onHoldDepth() {
    SetBlocked(ui->holdDepth, msPositionZ);
}

// The edit that changed does not matter: all six texts are sent each time, unchecked, in the order
// of ColourEdit. Half-typed or empty text therefore reaches model_.ChangeColour too.
void TForm1::ChangeColour(QObject*) {
    std::string texts[6];
    for (int i = 0; i < 6; ++i)
        texts[i] = ColourEdit(i + 1)->text().toStdString();
    model_.ChangeColour({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
}

// Numbers run from 1 to 6, background first; any other number gives null, which callers looping
// over 1 to 6 do not test for.
QLineEdit* TForm1::ColourEdit(int number) const {
    QLineEdit* const edits[6] = {ui->backgroundRed, ui->backgroundGreen, ui->backgroundBlue,
                                 ui->objectRed,     ui->objectGreen,     ui->objectBlue};
    return number >= 1 && number <= 6 ? edits[number - 1] : nullptr;
}

// Panel 2 gives its full text and not the possibly shortened one on show. Numbers outside 0 to 3,
// negative ones included, give an empty string.
QString TForm1::StatusText(int panel) const {
    if (panel == 2) return statusPanel2_->FullText();
    if (panel == 3) return pointPanel_->text();
    return panel >= 0 && panel < 2 ? statusPanels_[panel]->text() : QString();
}

QStringList TForm1::RecentFiles() const {
    return recent_->Files();
}

bool TForm1::ViewHasKeyboard() const {
    return focus_->ViewHasKeyboard();
}

void TForm1::ViewChanged() {
    // A frame that no one sees is time lost before the first one that is: the view draws once
    // it is on the screen, at the size it has there.
    if (!view_->isExposed()) return;
    // When the model has nothing to draw, the blank panel is painted instead. The flow hears that
    // the window is shown only after this, and not while the view is hidden.
    if (!model_.ViewChanged(view_->PixelWidth(), view_->PixelHeight())) PaintEmptyView();
    flow_->WindowShown();
}

void TForm1::PaintEmptyView() {
    // No scene draws the view: it shows the plain panel, not what lay over it before.
    if (!model_.Scene || !model_.Scene->Active)
        view_->PaintBlank(ui->viewPanel->palette().color(QPalette::Window));
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!flow_->MayClose()) {
        // The reading stops first; the window closes when the opening has ended.
        event->ignore();
        return;
    }
    // A maximised window keeps the place it is restored to: its frame offset is the same.
    const QPoint frame = pos() - geometry().topLeft();
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    settings_->SetWindowRect(QRect(normal.topLeft() + frame, normal.size()));
    settings_->SetWindowMaximized(isMaximized());
    // isHidden tells whether the dock itself was hidden, whereas isVisible would also be false
    // when only the window around it is not on the screen.
    settings_->SetLayersShown(!layers_->isHidden());
    settings_->Sync();
    // The settings are already saved at this point, and the guard keeps an error in the release
    // from stopping the close.
    Guarded([this] { releaseModel(); });
    event->accept();
    emit Closed();
}

// Accepting here is what lets the drop arrive; a drag without a local .dxf file is not accepted.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedDxfFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = DroppedDxfFile(event->mimeData());
    if (file.isEmpty()) return;
    event->acceptProposedAction();
    Guarded([this, &file] {
        OpenDialog.FileName = ToFileSystem(file);
        DoFileOpen();
    });
}

} // namespace pv
