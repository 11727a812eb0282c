// The main window's view and inspection commands: the View menu and its keys, the projection,
// measuring, the model information, copying, the mesh export and the help of mouse and keys.
#include "dialog_show.h"
#include "elided_label.h"
#include "error_box.h"
#include "file_names.h"
#include "gl_window.h"
#include "help_window.h"
#include "information_dialog.h"
#include "main_window.h"
#include "ui_main_window.h"
#include "view_focus.h"
#include "viewer/mesh_export.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace pv {

namespace {

// Adapts a handler without parameters to a signal of this window: the inner lambda takes and drops
// whatever the signal passes, such as the checked flag of triggered, and runs the handler through
// Guarded. A slot that needs the flag, as those of toggled do, has to be written out with a lambda
// of its own.
template <class F> auto Handler(F handler) {
    return [handler = std::move(handler)](auto&&...) { Guarded(handler); };
}

} // namespace

// Measure and LeaveMeasure share one item, so an item does not tell which command was meant.
// Callers use the result without a null check; a new command therefore needs a case here as well
// as in RunViewCommand.
QAction* TForm1::CommandItem(TViewCommand command) const {
    switch (command) {
    case TViewCommand::Fit:
        return ui->actionFit;
    case TViewCommand::Reset:
        return ui->actionResetView;
    case TViewCommand::Nearer:
        return ui->actionNearer;
    case TViewCommand::Farther:
        return ui->actionFarther;
    case TViewCommand::TurnLeft:
        return ui->actionTurnLeft;
    case TViewCommand::TurnRight:
        return ui->actionTurnRight;
    case TViewCommand::TurnUp:
        return ui->actionTurnUp;
    case TViewCommand::TurnDown:
        return ui->actionTurnDown;
    case TViewCommand::SpinLeft:
        return ui->actionSpinLeft;
    case TViewCommand::SpinRight:
        return ui->actionSpinRight;
    case TViewCommand::PanLeft:
        return ui->actionPanLeft;
    case TViewCommand::PanRight:
        return ui->actionPanRight;
    case TViewCommand::PanUp:
        return ui->actionPanUp;
    case TViewCommand::PanDown:
        return ui->actionPanDown;
    case TViewCommand::Front:
        return ui->actionViewFront;
    case TViewCommand::Back:
        return ui->actionViewBack;
    case TViewCommand::Right:
        return ui->actionViewRight;
    case TViewCommand::Left:
        return ui->actionViewLeft;
    case TViewCommand::Top:
        return ui->actionViewTop;
    case TViewCommand::Bottom:
        return ui->actionViewBottom;
    case TViewCommand::Isometric:
        return ui->actionViewIsometric;
    case TViewCommand::Orthographic:
        return ui->actionOrthographic;
    case TViewCommand::Measure:
    case TViewCommand::LeaveMeasure:
        return ui->actionMeasure;
    }
    return nullptr;
}

// Builds viewKeys_, the table ViewKey searches, and connects the items in the same pass. It has to
// run just once: a second run would append the keys again and connect each item twice, so that one
// click ran its command twice.
void TForm1::ConnectViewCommands() {
    // The keys are no shortcuts of the items: a shortcut would also take them from the colour
    // edits. The window and the view hand them on instead (ViewKey); the menu shows them.
    for (const TViewKey& key : ViewKeys()) {
        // Only the first combination of the key's text counts. It is split because ViewKey
        // compares key and modifiers separately: "Shift+Left", for instance, would become Key_Left
        // with ShiftModifier.
        const QKeyCombination combination = QKeySequence(QString::fromLatin1(key.Key))[0];
        viewKeys_.push_back(
            {static_cast<int>(combination.key()), combination.keyboardModifiers(), key.Command});
        const TViewCommand command = key.Command;
        QAction* item = CommandItem(command);
        // Connecting triggered of the projection or measuring item here would never end, since
        // RunViewCommand triggers those items itself and would be called again by their signal.
        if (item->isCheckable()) continue; // connected by ConnectInspectCommands
        connect(item, &QAction::triggered, this,
                Handler([this, command] { RunViewCommand(command); }));
    }
    ConnectInspectCommands();
}

// Connects the items that act by their checked state and those without a view command, creates
// settle_ and brings the remembered choices into the menu and the model. SettleLater uses settle_
// without a check, so this must have run before a view command or a settling frame is asked for.
void TForm1::ConnectInspectCommands() {
    connect(ui->actionOrthographic, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { onOrthographic(on); }); });
    connect(ui->actionMeasure, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { onMeasure(on); }); });
    connect(ui->actionSolidEdges, &QAction::triggered, this,
            Handler([this] { onRenderSolidEdges(); }));
    connect(ui->actionCopy, &QAction::triggered, this, Handler([this] { onCopy(); }));
    connect(ui->actionModelInformation, &QAction::triggered, this,
            Handler([this] { onModelInformation(); }));
    connect(ui->actionExportMesh, &QAction::triggered, this, Handler([this] { onExportMesh(); }));
    connect(ui->actionHelpKeys, &QAction::triggered, this, Handler([this] { onHelpKeys(); }));
    connect(ui->actionSimplifyWhileMoving, &QAction::toggled, this,
            [this](bool on) { Guarded([this, on] { onSimplifyWhileMoving(on); }); });
    // The full frame that follows a movement drawn with the simplified model.
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // Settle may answer with a further wait, which starts the single-shot timer again, or with
    // none, which leaves it stopped.
    connect(settle_, &QTimer::timeout, this, Handler([this] { SettleLater(model_.Settle()); }));
    {
        // With its signals blocked the item does not call onSimplifyWhileMoving, which would store
        // the value just read and settle a frame. The model's policy is therefore set directly
        // below.
        const QSignalBlocker quiet(ui->actionSimplifyWhileMoving);
        ui->actionSimplifyWhileMoving->setChecked(settings_->SimplifyWhileMoving());
        model_.Frames.Policy.Enabled = settings_->SimplifyWhileMoving();
    }
    // The projection chosen last time.
    const QSignalBlocker quiet(ui->actionOrthographic);
    // The item is silenced here too, so onOrthographic does not write the setting back, and the
    // model has to be told separately.
    ui->actionOrthographic->setChecked(settings_->Orthographic());
    model_.SetOrthographic(settings_->Orthographic());
}

// Menu clicks arrive here directly, and keys by way of ViewKey, which triggers the same items.
// Opposite commands use the same axis or step with the sign reversed, for example -5 and 5 about Z
// for left and right.
void TForm1::RunViewCommand(TViewCommand command) {
    switch (command) {
    case TViewCommand::Fit:
        model_.FitInView(view_->PixelWidth(), view_->PixelHeight());
        break;
    case TViewCommand::Reset:
        model_.ResetView();
        break;
    case TViewCommand::Nearer:
        model_.MoveNearer(1);
        break;
    case TViewCommand::Farther:
        model_.MoveNearer(-1);
        break;
    case TViewCommand::TurnLeft:
        model_.Turn(TAxis::Z, -5);
        break;
    case TViewCommand::TurnRight:
        model_.Turn(TAxis::Z, 5);
        break;
    case TViewCommand::TurnUp:
        model_.Turn(TAxis::X, -5);
        break;
    case TViewCommand::TurnDown:
        model_.Turn(TAxis::X, 5);
        break;
    case TViewCommand::SpinLeft:
        model_.Turn(TAxis::Y, -5);
        break;
    case TViewCommand::SpinRight:
        model_.Turn(TAxis::Y, 5);
        break;
    case TViewCommand::PanLeft:
        model_.PanStep(-1, 0);
        break;
    case TViewCommand::PanRight:
        model_.PanStep(1, 0);
        break;
    case TViewCommand::PanUp:
        model_.PanStep(0, 1);
        break;
    case TViewCommand::PanDown:
        model_.PanStep(0, -1);
        break;
    case TViewCommand::Front:
        model_.SetStandardView(TStandardView::Front);
        break;
    case TViewCommand::Back:
        model_.SetStandardView(TStandardView::Back);
        break;
    case TViewCommand::Right:
        model_.SetStandardView(TStandardView::Right);
        break;
    case TViewCommand::Left:
        model_.SetStandardView(TStandardView::Left);
        break;
    case TViewCommand::Top:
        model_.SetStandardView(TStandardView::Top);
        break;
    case TViewCommand::Bottom:
        model_.SetStandardView(TStandardView::Bottom);
        break;
    case TViewCommand::Isometric:
        model_.SetStandardView(TStandardView::Isometric);
        break;
    case TViewCommand::Orthographic:
    case TViewCommand::Measure:
    case TViewCommand::LeaveMeasure:
        // Going through the item keeps its check mark and the model together: toggled then calls
        // onOrthographic or onMeasure. Esc does not come this way from the keyboard, as ViewKey
        // unchecks the item itself.
        CommandItem(command)->trigger();
        break;
    }
    // Runs after every command, so the timer follows what the model now says is due: a wait starts
    // it anew, none stops it.
    SettleLater(model_.SettleIn());
}

// Modifiers must match exactly once the keypad bit is cleared: a key bound without any is not
// found while Shift is held. The first match decides, and true means the key is used up.
bool TForm1::ViewKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's digits count as the main row's (with Num Lock off the keypad sends Home,
    // End, Page Up, ... and keeps those meanings).
    modifiers &= ~Qt::KeypadModifier;
    for (const TBoundKey& bound : viewKeys_) {
        if (bound.Key != key || bound.Modifiers != modifiers) continue;
        if (bound.Command == TViewCommand::LeaveMeasure) {
            // Esc is the view's only while measuring; otherwise it stops an opening.
            if (!ui->actionMeasure->isChecked()) return false;
            // Unchecking emits toggled, so onMeasure(false) ends the measuring and refreshes the
            // point panel.
            ui->actionMeasure->setChecked(false);
            return true;
        }
        QAction* item = CommandItem(bound.Command);
        // A disabled item, such as one whose movement is held, does nothing, yet the key still
        // counts as taken and is not passed on.
        if (item->isEnabled()) item->trigger();
        return true;
    }
    return false;
}

// The focus test has to come first, because ViewKey does not merely look a key up but runs its
// command. Keys not used here, among them Esc when nothing is measured, go on to QMainWindow.
void TForm1::keyPressEvent(QKeyEvent* event) {
    // Keys that an edit leaves (Up, Page Up, ...) come here too: they stay with the edit.
    if (!qobject_cast<QLineEdit*>(focusWidget()) && ViewKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Slot is the index into the manipulator's Blocked; 0 marks a command that no block button holds.
// Disabling the item stops both ways in, the menu and the key, since ViewKey asks isEnabled.
// Without a manipulator the items stay as they are.
void TForm1::ShowHeldCommands() {
    if (!model_.HasManipulator()) return;
    for (const TViewKey& key : ViewKeys()) {
        if (key.Slot == 0) continue;
        const bool held = model_.Manipulator->Blocked[key.Slot];
        CommandItem(key.Command)->setEnabled(!held);
    }
}

void TForm1::ShowPointStatus() {
    const QString text = QString::fromStdString(model_.StatusText());
    // Unchanged text leaves the label alone, which spares the status bar a new layout. The panel
    // starts empty and hidden, so this return also fits the first call with no text.
    if (text == pointPanel_->text()) return;
    pointPanel_->setText(text);
    pointPanel_->setVisible(!text.isEmpty());
}

void TForm1::onRenderSolidEdges() {
    ShowRenderMode(ui->actionSolidEdges);
    model_.SetSolidWithEdges();
}

void TForm1::onSimplifyWhileMoving(bool on) {
    settings_->SetSimplifyWhileMoving(on);
    model_.Frames.Policy.Enabled = on;
    SettleLater(model_.Settle()); // a simplified picture on the screen gives way at once
}

void TForm1::SettleLater(std::optional<double> seconds) {
    if (!seconds) {
        settle_->stop();
        return;
    }
    // Rounded up so that the timer is not set shorter than the wait: 0.0123 s gives 13 ms. A
    // negative wait becomes 0 and fires on the next pass of the event loop. Starting a running
    // timer replaces its earlier wait.
    settle_->start(static_cast<int>(std::ceil(std::max(0.0, *seconds) * 1000)));
}

void TForm1::onOrthographic(bool on) {
    model_.SetOrthographic(on);
    settings_->SetOrthographic(on);
    settings_->Sync();
}

// Without a manipulator the model is told not to measure, even when the item is checked.
void TForm1::onMeasure(bool on) {
    model_.SetMeasuring(on && model_.HasManipulator());
    ShowPointStatus();
}

// An edit with the focus takes the command even when nothing is selected in it, so a measurement
// never replaces the clipboard from there. An empty measurement leaves the clipboard untouched.
void TForm1::onCopy() {
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget())) {
        edit->copy();
        return;
    }
    const std::string text = model_.MeasurementCopy();
    if (!text.empty()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void TForm1::onModelInformation() {
    // The cast gives null both before the first use and for a null pointer, so the dialog is made
    // once, watched once and then kept as a child of the window.
    auto* dialog = qobject_cast<TInformationDialog*>(information_);
    if (!dialog) {
        dialog = new TInformationDialog(this);
        information_ = dialog;
        focus_->WatchDialog(*dialog);
    }
    // Filled on every call, because the kept dialog may still hold the values of an earlier model.
    dialog->SetInformation(model_.Information());
    ShowDialog(*dialog);
}

void TForm1::onExportMesh() {
    if (!model_.HasManipulator()) return;
    const QFileInfo model(FromFileSystem(flow_->ShownFile()));
    // Only the last suffix is dropped for the suggested name: "part.v2.dxf" is offered as
    // "part.v2.stl" in the same folder. The filter picked in the dialog is not read back; the
    // suffix of the returned name decides the format.
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export mesh"),
        model.absoluteDir().filePath(model.completeBaseName() + QStringLiteral(".stl")),
        QStringLiteral("STL (*.stl);;Wavefront OBJ (*.obj);;PLY (*.ply)"));
    if (!name.isEmpty()) ExportMeshTo(ToFileSystem(name));
}

void TForm1::ExportMeshTo(const std::string& fileName) {
    if (!model_.HasManipulator()) return;
    // A name without one of the formats' suffixes is written as STL, under its name + ".stl".
    std::string name = fileName;
    if (!MeshFormatOf(name)) name += ".stl";
    TExportOptions options;
    // Relies on the step above: the name now has a suffix that MeshFormatOf knows, so the optional
    // holds a value.
    options.Format = *MeshFormatOf(name);
    options.Centre = model_.Entity->Centre;
    // What the view shows: the faces of hidden layers stay out.
    if (const Tentity& entity = *model_.Entity; entity.AnyLayerHidden())
        options.Keep = [&entity](std::size_t face) { return entity.FaceShown(face); };
    // Keep, when set, refers to the model's own entity and not to a copy, so that entity must stay
    // in place until the export returns.
    const TExportCounts counts = ExportMesh(*model_.Entity, name, options);
    // Reached only when ExportMesh returns without throwing. Both texts go into one arg call,
    // which fills the places in a single pass, so a "%1" within the file name is left as it is.
    statusPanel2_->SetFullText(
        QStringLiteral("Exported %1 faces: %2")
            .arg(QLocale().toString(static_cast<qulonglong>(counts.Faces)), FromFileSystem(name)));
}

void TForm1::onHelpKeys() {
    if (!help_) {
        help_ = new THelpWindow(this);
        focus_->WatchDialog(*help_);
    }
    ShowDialog(*help_);
}

} // namespace pv
