// The program's command line: its own options, read before the viewer starts, and the
// commands that need neither a display nor OpenGL (--info, --export, --help, --version).
// The commands that draw (--snapshot, --thumbnail) and the viewer run in the drawing
// executable (cli_draw.h, drawing_program.h).
//
// Options come first, in any order; from the first argument that is not an option (or from
// the one after "--") on, the arguments joined by single blanks name the model file.
#pragma once

#include "viewer/snapshot.h"
#include "viewer/thumbnail.h"

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pv {

/// What a command line asks for.
enum class TCommand { Viewer, Help, Version, Info, Snapshot, Export, Thumbnail };

/// A command line, read.
struct TCommandLine {
    TCommand Command = TCommand::Viewer;
    /// The arguments that name the model, as given; their join by single blanks is the file
    /// name. Empty when none follow the options (the viewer then opens no file).
    std::vector<std::string> FileWords;
    /// --all-meshes: read every mesh entity (the viewer: for this run only).
    bool AllMeshes = false;
    /// --drawing-colours: the faces take the drawing's own colours (the viewer: this run).
    bool DrawingColours = false;
    /// --layers-off: the layers whose faces --snapshot and --export leave out.
    std::vector<std::string> LayersOff;
    /// --snapshot: everything but the model, which is FileName().
    SnapshotOptions Snapshot;
    /// --export: the file to write, of a kind its suffix names.
    std::string ExportOutput;
    /// --thumbnail: its model, picture, size and limits (no FileWords).
    TThumbnailOptions Thumbnail;

    /// FileWords joined by single blanks, neither trimmed nor unquoted.
    std::string FileName() const;
};

/// A command line that cannot be followed. what() names the fault in one line, without the
/// program's name.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads the arguments after the program. --help (or -h) and --version end the reading where
/// they stand. Throws TUsageError for an unknown option (an argument that begins with "--",
/// other than "--" itself), a missing or malformed value, an option given twice, two
/// commands, an option that does not belong to the command, a command without its model and
/// a file name after the values of --thumbnail. Sets nothing from a value it rejects.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The usage text that --help prints, and that follows a usage error.
const char* UsageText();

/// True for the commands that draw with OpenGL: the viewer, --snapshot and --thumbnail.
bool DrawsWithGl(TCommand command);

/// Runs a command that does not draw and returns its exit code: 0 when done, 1 when it failed
/// (a line "polyvane: <why>" on `err`; --info prints its JSON with the error on `out`
/// instead). A command that draws fails with a line saying so. Catches every exception.
int RunCommand(const TCommandLine& command, std::ostream& out, std::ostream& err);

/// ParseCommandLine, then RunCommand for a command that does not draw. A usage error writes
/// "polyvane: <fault>" and the usage text to `err` and gives exit code 2. Returns nothing when
/// the command draws (it is then in `drawing`, when given).
std::optional<int> RunOwnOption(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err, TCommandLine* drawing = nullptr);

} // namespace pv
