// The main window: menu, cool bar with the render-mode, block and colour controls, the view
// panel and the status bar. Its handlers translate Qt events into calls of TViewerModel and
// keep the controls in line with it.
#pragma once

#include "file_dialogs.h"
#include "opening_flow.h"
#include "settings.h"
#include "viewer/opening.h"
#include "viewer/view_keys.h"
#include "viewer/viewer_model.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace Ui {
class TForm1;
}

namespace pv {

class TAbout;
class TColour;
class TElidedLabel;
class TGlWindow;
class TLayersDock;
class TProgressPanel;
class TRecentMenu;
class TViewFocus;

/// What the main window takes from its surroundings, so tests can fix it.
struct TViewerEnvironment {
    /// The command-line arguments after the program.
    std::vector<std::string> Arguments;
    /// The local time of day as a fraction of a day.
    std::function<double()> TimeOfDay;
    /// Whether a name is that of an existing regular file.
    std::function<bool(const std::string&)> IsFile;
    /// The locale's decimal separator.
    QString DecimalSeparator;
    /// What is remembered between runs; null remembers nothing.
    std::unique_ptr<TSettings> Settings;
    /// `--all-meshes` on the command line: every mesh entity is read in this run, whatever
    /// the remembered menu item says.
    bool AllMeshesForThisRun = false;
    /// `--drawing-colours`: the faces take the drawing's own colours in this run.
    bool DrawingColoursForThisRun = false;
    /// Opens a file for reading; a file of the file system when empty. Tests put a source
    /// here that they can hold back.
    std::function<std::unique_ptr<ByteSource>(const std::string&)> OpenSource;

    /// The real clock, file system, locale and the user's settings; `arguments` are the words
    /// of the file name that the command line gives (see Arguments).
    static TViewerEnvironment System(std::vector<std::string> arguments,
                                     bool allMeshesForThisRun = false,
                                     bool drawingColoursForThisRun = false);
};

class TForm1 : public QMainWindow, private TOpeningHost {
    Q_OBJECT
public:
    /// Builds the window from its layout and runs openStartupFile, which may open the model named
    /// on the command line before the window is shown.
    explicit TForm1(TViewerEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The dialogs that the "Colour" and "About" commands show; they are created after the
    /// main window. Not owned.
    void SetDialogs(TColour* colour, TAbout* about);

    // Handlers; each runs inside the error guard when an event calls it.
    void openStartupFile();
    void releaseModel();
    void onOpen();
    /// Opens the model named by OpenDialog.FileName (TOpeningFlow::Open): read on a thread
    /// of its own while the window stays alive, with progress and Cancel; a cancelled opening
    /// keeps the model shown before. An opening asked for while one runs is ignored.
    void DoFileOpen();
    /// Asks the opening that runs, if any, to stop.
    void CancelOpening();
    /// An opening runs.
    bool IsOpening() const { return flow_->Busy(); }
    /// The opening that runs, or null.
    const TOpening* Opening() const { return flow_->Opening(); }
    /// The Cancel button that shows the opening's progress: the status bar's, or that of the
    /// window that stands in while the main window is not yet shown. Null when none shows.
    QPushButton* OpeningCancelButton() const { return flow_->CancelButton(); }
    /// File > "Read all mesh entities", checked or not; remembered (unless set for the run
    /// on the command line), it applies from the next opening on.
    void onReadAllMeshes(bool on);
    /// Reads the shown file again keeping the view, as Reload does; true when the model read
    /// took the shown one's place, or when no file is shown.
    bool ReadShownAgain();
    void onViewMouseDown(TShiftState shift, int x, int y);
    void onViewMouseMove(TShiftState shift, int x, int y);
    void onViewMouseUp(TShiftState shift, int x, int y);
    void onColour();
    void onAbout();
    /// `sender` is actionSolid, actionWireframe or actionPoints.
    void onRenderMode(QAction* sender);
    void onRenderSolid();
    void onRenderWireframe();
    void onRenderPoints();
    void onHoldRotZ();
    void onHoldRotX();
    void onHoldRotY();
    void onHoldDepth();
    /// Applies the six colour edits (run on every change of their texts; the sender is not
    /// read). Throws ConvertError for a text that is not an integer.
    void ChangeColour(QObject* sender);

    /// File > Reload: the shown model's file read again; what was read takes the shown
    /// model's place with its view (rotation, distance, fit scale, render mode, colours, block
    /// buttons), and a failure keeps the shown model.
    void onReload();
    /// File > "Reload when the file changes", checked or not; remembered.
    void onReloadOnChange(bool on);
    /// File > "Save picture...": asks for a name, then SavePicture.
    void onSavePicture();
    /// Writes the view as it stands, at its device-pixel size, as a PNG picture.
    void SavePicture(const std::string& fileName);
    /// Opens a file of File > "Open Recent".
    void onOpenRecent(const std::string& fileName);
    /// Mouse wheel over the view at pixel (x, y): `steps` notches, positive away from the
    /// user, toward the point under the cursor.
    void onViewWheel(int steps, int x, int y);
    /// The cursor left the view: no coordinates any more.
    void onViewMouseLeave();
    /// Runs a view command of the View menu or its key.
    void RunViewCommand(TViewCommand command);
    /// Object > "Solid with edges" and its tool button.
    void onRenderSolidEdges();
    /// View > "Orthographic", checked or not; remembered.
    void onOrthographic(bool on);
    void onSimplifyWhileMoving(bool on);
    /// View > "Measure distance" on or off (M; Esc leaves).
    void onMeasure(bool on);
    /// Edit > Copy: the text of the edit that has the keyboard, else the last measurement.
    void onCopy();
    /// View > "Model information...".
    void onModelInformation();
    /// File > "Export mesh...": asks for a name, then ExportMeshTo.
    void onExportMesh();
    /// Writes the shown model's faces to `fileName` in the format its suffix names.
    void ExportMeshTo(const std::string& fileName);
    /// Help > "Mouse and keys".
    void onHelpKeys();
    /// View > "Layers" (Ctrl+L): the dock of layers beside the view.
    TLayersDock& Layers() const { return *layers_; }

    /// The colour edits backgroundRed to objectBlue (`number` 1..6), which the colour dialog
    /// assigns.
    QLineEdit* ColourEdit(int number) const;
    /// The text of a status-bar panel (0..3), whole even where the panel shows it shortened;
    /// the fourth shows the coordinates under the cursor and the measurement.
    QString StatusText(int panel) const;
    /// Whether the view has the keyboard (the window is active and the view has the focus).
    bool ViewHasKeyboard() const;
    /// The remembered recent files, newest first.
    QStringList RecentFiles() const;

    TViewerModel& Model() { return model_; }
    TGlWindow& View() { return *view_; }
    TSettings& Settings() { return *settings_; }

    TOpenDialog OpenDialog;
    TPictureDialog PictureDialog;
    /// The image list: open folder, solid cube, wire cube (16 x 16, with transparency).
    QList<QIcon> ImageList;

signals:
    /// The window was closed and its model released.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ConnectHandlers();
    void ConnectViewCommands();
    void ConnectInspectCommands();
    /// The menu item of a view command.
    QAction* CommandItem(TViewCommand command) const;
    /// Items of a movement that a block button holds are disabled.
    void ShowHeldCommands();
    /// The fourth status panel follows the model's StatusText.
    void ShowPointStatus();
    void CreateStatusPanels();
    /// The dock of layers, hidden unless it was shown when the window last closed.
    void CreateLayersDock();
    /// The window is at least as wide as the cool bar and the dock of layers beside it.
    void MakeRoomForLayers();
    void FitLayoutToFont();
    void PlaceWindow();
    /// The rate panel shows `text`, as wide as it needs; hidden when it is empty.
    void ShowRate(const QString& text);
    void LayOutNow();

    // TOpeningHost
    TOpenSettings OpeningSettings() const override;
    void ShowOpening(const std::string& fileName, TOpening::TResult read,
                     const TOpeningOutcome& outcome) override;
    void CloseNow() override { close(); }
    /// While reading, the last result leaves the status bar and the view shows a busy cursor.
    void Reading(bool reading) override;
    /// Puts what an opening read in place of the shown model (or leaves the opening broken
    /// off with its error, not reported here) and brings the controls in line.
    void InstallOpening(TOpening::TResult read);
    void BringControlsInLine();
    void ShowModelState();
    void ShowRenderMode(QAction* item);
    void SetBlocked(QToolButton* button, int slot);
    /// Draws the full frame that follows a movement after `seconds`; none: none is due.
    void SettleLater(std::optional<double> seconds);
    void ViewChanged();
    void PaintEmptyView();
    /// Runs the view command bound to a key, as the view or the window (not an edit) gets
    /// it; false when the key is bound to none.
    bool ViewKey(int key, Qt::KeyboardModifiers modifiers);
    double Now() const;

    std::unique_ptr<Ui::TForm1> ui;
    TViewerEnvironment environment_;
    std::unique_ptr<TSettings> settings_;
    TViewerModel model_;
    TGlWindow* view_ = nullptr; ///< owned by its container in viewPanel
    QWidget* viewContainer_ = nullptr;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    TElidedLabel* statusPanel2_ = nullptr;
    QLabel* pointPanel_ = nullptr;            ///< the fourth panel: coordinates and measurements
    TProgressPanel* progressPanel_ = nullptr; ///< in the status bar, shown while opening
    std::unique_ptr<TRecentMenu> recent_;
    QTimer* settle_ = nullptr;    ///< the full frame after a simplified movement; a child
    TViewFocus* focus_ = nullptr; ///< a child of the window
    std::unique_ptr<TOpeningFlow> flow_;
    TColour* colour_ = nullptr;
    TAbout* about_ = nullptr;
    /// The keys of the view commands and the commands they run.
    struct TBoundKey {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        TViewCommand Command;
    };
    std::vector<TBoundKey> viewKeys_;
    QWidget* information_ = nullptr; ///< the model information dialog, a child; made on use
    QWidget* help_ = nullptr;        ///< the help window of mouse and keys, a child
    TLayersDock* layers_ = nullptr;  ///< a child
    QSize baseMinimumSize_;          ///< the smallest window without the dock of layers
};

/// Whether a dropped file should be opened: a local file whose name ends in ".dxf" in any
/// case.
bool IsDxfFileName(const QString& fileName);

} // namespace pv
