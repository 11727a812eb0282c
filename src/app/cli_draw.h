// The commands of the command line that draw with OpenGL without a display: --snapshot and
// --thumbnail. They run in the drawing executable, beside the viewer.
#pragma once

#include "cli.h"

#include <ostream>

namespace pv {

/// Runs any command but the viewer and returns its exit code, as RunCommand does: --snapshot
/// and --thumbnail here (0 when done, 1 and a line "polyvane: <why>" on `err` when not), the
/// others through RunCommand. Catches every exception.
int RunDrawingCommand(const TCommandLine& command, std::ostream& out, std::ostream& err);

} // namespace pv
