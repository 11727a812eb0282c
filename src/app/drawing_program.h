// The drawing executable: the viewer, --snapshot and --thumbnail load Qt and OpenGL, so they
// live in an executable of their own that `polyvane` hands its command line to. `polyvane`
// itself runs the commands that only read (--info, --export) without mapping either.
//
// The drawing executable is found from the running executable's own path, never from PATH,
// the current folder or the environment: beside it in a build tree, or in the install's
// libexec folder.
#pragma once

#include "base/errors.h"

#include <string>
#include <vector>

namespace pv {

/// The file name of the drawing executable.
inline constexpr char kDrawingProgramName[] = "polyvane-gui";

/// The folder of the installed drawing executable, relative to the folder of the installed
/// `polyvane` (for example "../libexec/polyvane").
extern const char* const kDrawingProgramFolder;

/// The drawing executable cannot be found or started: "<reason>", without the program's name.
class DrawingProgramError : public PvError {
public:
    using PvError::PvError;
};

/// The full path of the running executable (/proc/self/exe, links resolved). Throws
/// DrawingProgramError when the system does not tell.
std::string OwnExecutable();

/// Where the drawing executable of the executable `self` (a full path) may be, in the order
/// they are tried: in the libexec folder of an install, then beside `self`.
std::vector<std::string> DrawingProgramPlaces(const std::string& self);

/// The first of DrawingProgramPlaces(self) that is a regular file this process may run.
/// Throws DrawingProgramError naming the places looked in when there is none.
std::string FindDrawingProgram(const std::string& self);

/// Replaces this process by the drawing executable of this one, given `argv` (argv[0] kept,
/// so the messages and Qt name the program as it was run; ends with a null pointer): its exit
/// code, output and errors are the program's. Returns only by throwing DrawingProgramError,
/// when the executable is missing or cannot be run.
void RunDrawingProgram(char** argv);

} // namespace pv
