// The main window: menu, cool bar with the render-mode, block and colour controls, the view
// panel and the status bar. Its handlers translate Qt events into calls of TViewerModel and
// keep the controls in line with it.
#pragma once

#include "settings.h"
#include "viewer/opening.h"
#include "viewer/viewer_model.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace Ui {
class TForm1;
}

namespace pv {

class TAbout;
class TColour;
class TElidedLabel;
class TFileWatch;
class TGlWindow;
class TProgressPanel;
class TProgressWindow;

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
    /// Opens a file for reading; a file of the file system when empty. Tests put a source
    /// here that they can hold back.
    std::function<std::unique_ptr<ByteSource>(const std::string&)> OpenSource;

    /// The real clock, file system, locale and the user's settings; `arguments` are the words
    /// of the file name that the command line gives (see Arguments).
    static TViewerEnvironment System(std::vector<std::string> arguments,
                                     bool allMeshesForThisRun = false);
};

/// The file-open dialog: its file name (as the file system spells it) and its one filter.
struct TOpenDialog {
    std::string FileName;
    QString Filter = QStringLiteral("DXF Objects (*.dxf)");
    /// Runs the dialog modally, in the folder of FileName and with its name filled in; a
    /// typed name goes through unchecked, so a missing file reaches the opening and its
    /// report. True when the user chose a name (then in FileName).
    bool Execute(QWidget* parent);
};

/// The dialog that asks where "Save picture..." writes.
struct TPictureDialog {
    std::string FileName;
    QString Filter = QStringLiteral("PNG pictures (*.png)");
    /// Runs the dialog modally, starting at FileName; true when the user chose a name (then
    /// in FileName, ending in ".png" when typed without a suffix).
    bool Execute(QWidget* parent);
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    /// Builds the window from its layout and runs FormCreate, which may open the model named
    /// on the command line before the window is shown.
    explicit TForm1(TViewerEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    /// The dialogs that the "Colour" and "About" commands show; they are created after the
    /// main window. Not owned.
    void SetDialogs(TColour* colour, TAbout* about);

    // Handlers; each runs inside the error guard when an event calls it.
    void FormCreate();
    void FormClose();
    void Open1Click();
    /// Opens the model named by OpenDialog1.FileName. The file is read on a thread of its
    /// own while the window stays alive: it repaints, shows the share read after about 300 ms
    /// with a Cancel button (Esc cancels too), and takes no other input; the close box asks
    /// the reading to stop and closes the window after it. A stopped opening ends as one
    /// broken off by an error, without the error box. An opening asked for while one runs
    /// is ignored.
    void DoFileOpen();
    /// Asks the opening that runs, if any, to stop.
    void CancelOpening();
    /// An opening runs.
    bool IsOpening() const { return opening_ != nullptr; }
    /// The opening that runs, or null.
    const TOpening* Opening() const { return opening_.get(); }
    /// The Cancel button that shows the opening's progress: the status bar's, or that of the
    /// window that stands in while the main window is not yet shown. Null when none shows.
    QPushButton* OpeningCancelButton() const;
    /// File > "Read all mesh entities", checked or not; remembered (unless set for the run
    /// on the command line), it applies from the next opening on.
    void ReadAllMeshes1Click(bool on);
    void Panel1MouseDown(TShiftState shift, int x, int y);
    void Panel1MouseMove(TShiftState shift, int x, int y);
    void Panel1MouseUp(TShiftState shift, int x, int y);
    void Colour1Click();
    void About1Click();
    /// `sender` is Solid1, Wireframe1 or Points1.
    void Solid1Click(QAction* sender);
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    /// Applies the six colour edits (run on every change of their texts; the sender is not
    /// read). Throws ConvertError for a text that is not an integer.
    void ChangeColour(QObject* sender);

    /// File > Reload: opens the current file again through DoFileOpen and keeps the view
    /// (rotation, distance, fit scale, render mode, colours, block buttons).
    void Reload1Click();
    /// File > "Reload when the file changes", checked or not; remembered.
    void ReloadOnChange1Click(bool on);
    /// The watched file changed and then stayed still: read it into a new entity that
    /// takes the shown one's place only when the reading succeeds. A failure shows in the
    /// third status panel, and the shown model stays.
    void FileChanged();
    /// File > "Save picture...": asks for a name, then SavePicture.
    void SavePicture1Click();
    /// Writes the view as it stands, at its device-pixel size, as a PNG picture.
    void SavePicture(const std::string& fileName);
    /// Opens a file of File > "Open Recent".
    void OpenRecent(const std::string& fileName);
    /// Mouse wheel over the view: `steps` notches, positive away from the user.
    void Panel1Wheel(int steps);

    /// The colour edits Edit1 to Edit6 (`number` 1..6), which the colour dialog assigns.
    QLineEdit* ColourEdit(int number) const;
    /// The text of a status-bar panel (0..2), whole even where the panel shows it shortened.
    QString StatusText(int panel) const;
    /// The remembered recent files, newest first.
    QStringList RecentFiles() const;

    TViewerModel& Model() { return model_; }
    TGlWindow& View() { return *view_; }
    TSettings& Settings() { return *settings_; }

    TOpenDialog OpenDialog1;
    TPictureDialog PictureDialog1;
    /// The image list: open folder, solid cube, wire cube (16 x 16, with transparency).
    QList<QIcon> ImageList1;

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
    void CreateStatusPanels();
    void FitLayoutToFont();
    void PlaceWindow();
    void LayOutNow();
    void AfterOpening(bool complete, bool cancelled = false);
    /// The settings of the next opening: the reading asked for, the source of the file.
    TOpenSettings OpeningSettings() const;
    /// Reads `fileName` on a thread of its own and waits for it in an event loop of its own,
    /// with the window alive and its input held back; returns what the opening made.
    TOpening::TResult RunOpening(const std::string& fileName);
    /// Puts what an opening read in place of the shown model (or leaves the opening broken
    /// off with its error) and brings the window in line.
    void ShowOpening(TOpening::TResult read);
    void BringControlsInLine();
    void ShowModelState();
    void ShowRenderMode(QAction* item);
    void ShowViewState(const TViewState& state);
    void SetBlocked(QToolButton* button, int slot);
    void ViewChanged();
    void PaintEmptyView();
    void RememberOpened();
    void FillRecentMenu();
    /// Runs the view command bound to a key, as the view or the window (not an edit) gets
    /// it; false when the key is bound to none.
    bool ViewKey(int key, Qt::KeyboardModifiers modifiers);
    double Now() const;

    std::unique_ptr<Ui::TForm1> ui;
    TViewerEnvironment environment_;
    std::unique_ptr<TSettings> settings_;
    QStringList recentFiles_; ///< as remembered, newest first
    TViewerModel model_;
    TGlWindow* view_ = nullptr; ///< owned by its container in Panel1
    QWidget* viewContainer_ = nullptr;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    TElidedLabel* statusPanel2_ = nullptr;
    std::unique_ptr<TFileWatch> watch_;
    std::unique_ptr<TOpening> opening_;
    TProgressPanel* progressPanel_ = nullptr; ///< in the status bar, shown while opening
    std::unique_ptr<TProgressWindow> progressWindow_;
    bool closeAfterOpening_ = false; ///< the close box was used while an opening ran
    TColour* colour_ = nullptr;
    TAbout* about_ = nullptr;
    /// The keys of the view commands and the View menu items they run.
    struct TViewKey {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QAction* Command;
    };
    std::vector<TViewKey> viewKeys_;
};

/// Whether a dropped file should be opened: a local file whose name ends in ".dxf" in any
/// case.
bool IsDxfFileName(const QString& fileName);

} // namespace pv
