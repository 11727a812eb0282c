#include "main_window.h"

#include "about_box.h"
#include "colour_dialog.h"
#include "error_box.h"
#include "gl_window.h"
#include "ui_main_window.h"
#include "viewer/frame_rate.h"
#include "viewer/read_summary.h"
#include "viewer/startup_file.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTime>
#include <QUrl>

#include <cmath>

namespace pv {

namespace {

constexpr int kViewWidth = 639; ///< Panel1 at the window's design size
constexpr int kViewHeight = 425;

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

} // namespace

TViewerEnvironment TViewerEnvironment::System(std::vector<std::string> arguments) {
    TViewerEnvironment environment;
    environment.Arguments = std::move(arguments);
    environment.TimeOfDay = [] {
        const QTime now = QTime::currentTime();
        return pv::TimeOfDay(now.hour(), now.minute(), now.second(), now.msec());
    };
    environment.IsFile = IsExistingRegularFile;
    environment.DecimalSeparator = QLocale().decimalPoint();
    return environment;
}

bool TOpenDialog::Execute(QWidget* parent) {
    const QString current = QFile::decodeName(QByteArray::fromStdString(FileName));
    QFileDialog dialog(parent, QString(),
                       current.isEmpty() ? QString() : QFileInfo(current).path());
    dialog.setNameFilter(Filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    FileName = QFile::encodeName(dialog.selectedFiles().front()).toStdString();
    return true;
}

bool IsDxfFileName(const QString& fileName) {
    return fileName.endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive);
}

TForm1::TForm1(TViewerEnvironment environment, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TForm1>()),
      environment_(std::move(environment)) {
    ui->setupUi(this);
    ImageList1 = {QIcon(":/forms/open_folder.xpm"), QIcon(":/forms/solid_cube.xpm"),
                  QIcon(":/forms/wire_cube.xpm")};

    auto view = std::make_unique<TGlWindow>();
    view_ = view.get();
    viewContainer_ = QWidget::createWindowContainer(view.release(), ui->Panel1);
    viewContainer_->setObjectName("Panel1View");
    ui->Panel1Layout->addWidget(viewContainer_);

    const int widths[3] = {400, 50, 0};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 0) panel->setFixedWidth(widths[0]);
        if (i == 1) panel->setMinimumWidth(widths[1]);
        // The last panel gives way first, so the readout keeps its whole text.
        if (i == 2) panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        ui->StatusBar1->addWidget(panel, i == 2 ? 1 : 0);
        statusPanels_[i] = panel;
    }
    statusPanels_[0]->setText(kStatusHelp);

    setAcceptDrops(true);
    ConnectHandlers();
    PlaceWindow();
    Guarded([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::SetDialogs(TColour* colour, TAbout* about) {
    colour_ = colour;
    about_ = about;
}

void TForm1::ConnectHandlers() {
    connect(ui->Open1, &QAction::triggered, this, Handler([this] { Open1Click(); }));
    connect(ui->ToolButton1, &QToolButton::clicked, this, Handler([this] { Open1Click(); }));
    connect(ui->Exit1, &QAction::triggered, this, Handler([this] { close(); }));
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
    view_->OnExposed = [this] { Guarded([this] { ViewChanged(); }); };
    view_->OnResized = [this] { Guarded([this] { ViewChanged(); }); };
}

void TForm1::PlaceWindow() {
    move(260, 82);
    const int height = ui->MainMenu1->sizeHint().height() + ui->CoolBar1->sizeHint().height() +
                       kViewHeight + ui->StatusBar1->sizeHint().height();
    resize(kViewWidth, height);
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
    model_.Release();
}

void TForm1::Open1Click() {
    if (OpenDialog1.Execute(this)) DoFileOpen();
}

void TForm1::DoFileOpen() {
    model_.Release();
    ui->Panel1->setEnabled(true);
    // No winId() on the panel or the container here: that would give them native windows of
    // their own, stacked above the view's window. The view creates its window itself.
    const qreal ratio = ui->Panel1->devicePixelRatioF();
    const int width = DevicePixels(ui->Panel1->width(), ratio);
    const int height = DevicePixels(ui->Panel1->height(), ratio);
    try {
        model_.Open(OpenDialog1.FileName, *view_, width, height);
    } catch (...) {
        AfterOpening(false);
        throw;
    }
    AfterOpening(true);
}

void TForm1::AfterOpening(bool complete) {
    if (complete) {
        for (QWidget* control :
             {static_cast<QWidget*>(ui->ToolBar2), static_cast<QWidget*>(ui->Panel2),
              static_cast<QWidget*>(ui->Panel3), static_cast<QWidget*>(ui->Panel4)})
            control->setEnabled(true);
        ui->Objectmode1->setEnabled(true);
    }
    if (model_.Entity) {
        BringControlsInLine();
        statusPanels_[2]->setText(QString::fromStdString(
            ReadSummary(model_.Entity->Faces.size(), model_.Entity->Points.size(), complete)));
    }
    if (complete) model_.Repaint();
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
    return panel >= 0 && panel < 3 ? statusPanels_[panel]->text() : QString();
}

void TForm1::ViewChanged() {
    model_.ViewChanged(view_->PixelWidth(), view_->PixelHeight());
}

void TForm1::closeEvent(QCloseEvent* event) {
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
        OpenDialog1.FileName = QFile::encodeName(file).toStdString();
        DoFileOpen();
    });
}

} // namespace pv
