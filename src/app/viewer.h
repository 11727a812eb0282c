// The viewer program: start-up of the application object and its three windows, then the
// event loop.
#pragma once

namespace pv {

/// Runs the viewer: title, main window (which may open the model named by the arguments after
/// the program before any window shows), colour dialog and About box hidden, then the event
/// loop until the main window closes. Returns the program's exit code.
int RunViewer(int argc, char** argv);

/// Registers the windows' pictures (image list, About picture, icon) with Qt's resource
/// system and maps the layouts' fonts to the closest ones installed. RunViewer does it; tests
/// that build windows call it once, after the QApplication exists.
void PrepareViewer();

} // namespace pv
