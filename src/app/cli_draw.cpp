/*
 * Runs the two commands that draw to a file and hands any other to RunCommand. The parsed line
 * keeps the model name, colour choice and layers outside the snapshot options, so they are merged
 * into a copy before WriteSnapshot; a thumbnail's options go on as they are.
 */
#include "cli_draw.h"

#include "base/errors.h"
#include "viewer/snapshot.h"
#include "viewer/thumbnail.h"

namespace pv {

namespace {

void Snapshot(const TCommandLine& line) {
    SnapshotOptions options = line.Snapshot;
    options.File = line.FileName();
    options.AllMeshes = line.AllMeshes;
    options.DrawingColours = line.DrawingColours;
    options.LayersOff = line.LayersOff;
    WriteSnapshot(options);
}

} // namespace

int RunDrawingCommand(const TCommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.Command != TCommand::Snapshot && line.Command != TCommand::Thumbnail)
        return RunCommand(line, out, err);
    try {
        if (line.Command == TCommand::Snapshot)
            Snapshot(line);
        else
            WriteThumbnail(line.Thumbnail);
        return 0;
    } catch (...) {
        err << "polyvane: " << CurrentErrorMessage() << '\n';
    }
    return 1;
}

} // namespace pv
