// The viewer program: start-up of the application object and its three windows, then the
// event loop.
#pragma once

#include <string>
#include <vector>

namespace pv {

/// Runs the viewer: title, main window (which may open the model that `fileWords`, joined by
/// single blanks, name before any window shows), colour dialog and About box hidden, then
/// the event loop until the main window closes. `allMeshes` reads every mesh entity in this
/// run. Qt sees no argument but `program`, so no word of a file name is taken for one of
/// Qt's options. Returns the program's exit code. Without a display, writes
/// kNoDisplayMessage and the reason Qt gives, and ends the program with exit code 1.
int RunViewer(const std::string& program, std::vector<std::string> fileWords, bool allMeshes,
              bool drawingColours = false);

/// The font every window is laid out for, and its size in points (11 pixels at 96 dpi).
inline constexpr char kInterfaceFontFamily[] = "DejaVu Sans Condensed";
inline constexpr int kInterfaceFontPoints = 8;

/// What the viewer says, in one line on the standard error, before it ends with exit code 1
/// when there is no display to show its windows on. A second line follows:
/// "polyvane: Qt: <what Qt reported while it tried to connect>".
inline constexpr char kNoDisplayMessage[] =
    "polyvane: no display to show the viewer on; without one, use --snapshot OUT.png FILE.dxf "
    "to draw a model or --info FILE.dxf to describe it";

/// Registers the windows' pictures (image list, About picture, icon) with Qt's resource
/// system and makes kInterfaceFontFamily the application's font. RunViewer does it; tests
/// that build windows call it once, after the QApplication exists.
void PrepareViewer();

} // namespace pv
