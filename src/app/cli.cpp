/*
 * Turns the command line into a TCommandLine and runs the commands that need no OpenGL. The
 * kOptions table drives the parsing: ParseCommandLine looks each option up, checks that its values
 * are there, lets the entry's Apply store them, and at the end checks that the options suit the
 * command. RunOwnOption is the whole path from arguments to exit code; for a drawing command it
 * hands the parsed line back instead of running it. Bad usage travels as TUsageError up to
 * RunOwnOption, while failures of a running command end in RunCommand or Info.
 */
#include "cli.h"

#include "base/errors.h"
#include "polyvane_version.h"
#include "viewer/drawing_layers.h"
#include "viewer/info.h"
#include "viewer/mesh_export.h"
#include "viewer/model_load.h"
#include "viewer/standard_views.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <span>

namespace pv {

namespace {

// Printed by --help and again after each usage error. The limits and defaults in it are plain
// text, so they have to be changed by hand along with the values they describe.
constexpr const char* kUsage =
    "Usage: polyvane [--all-meshes] [--drawing-colours] [FILE.dxf]\n"
    "       polyvane --info [--all-meshes] [--drawing-colours] FILE.dxf\n"
    "       polyvane --snapshot OUT.png [--size WxH] [--mode solid|wireframe|points|edges]\n"
    "                [--view front|back|left|right|top|bottom|iso] [--ortho] [--fit]\n"
    "                [--pan X,Y] [--rotate RX,RY,RZ] [--z Z] [--background R,G,B]\n"
    "                [--colour R,G,B] [--all-meshes] [--drawing-colours]\n"
    "                [--layers-off NAME[,NAME...]] FILE.dxf\n"
    "       polyvane --export OUT.stl|OUT.obj|OUT.ply [--all-meshes]\n"
    "                [--layers-off NAME[,NAME...]] FILE.dxf\n"
    "       polyvane --thumbnail FILE.dxf OUT.png SIZE [--time-limit S] [--max-input BYTES]\n"
    "       polyvane --help | --version\n"
    "\n"
    "Shows the 3DFACE entities of a DXF file. Options come first, in any order; the\n"
    "arguments after them (or after \"--\"), joined by single blanks, name the file.\n"
    "Exit codes: 0 done, 1 failed, 2 a usage error.\n"
    "  --info        load the file as the viewer does and print a JSON description\n"
    "  --snapshot    render the file without a display and write the picture as PNG;\n"
    "                the view, then the fit, then the pan (added to the model's place), then\n"
    "                --rotate and --z where given\n"
    "  --export      write the mesh as binary STL, OBJ or binary PLY (by OUT's suffix), in\n"
    "                the drawing's coordinates\n"
    "  --thumbnail   draw a SIZE x SIZE picture on a transparent background, as a file\n"
    "                manager's thumbnailer; gives up after S seconds (5) or on a file of\n"
    "                more than BYTES (50000000)\n"
    "  --all-meshes  read every mesh entity: 3DFACE, polyface and polygon meshes, MESH,\n"
    "                and blocks placed by INSERT\n"
    "  --drawing-colours  give the faces the drawing's own colours (entity, layer, block);\n"
    "                --info then lists the layers and counts the colours\n"
    "  --layers-off  leave out the faces of the named layers (case ignored)\n";

// Gives each command one bit, so that a set of commands fits in TOption::BelongsTo. The
// enumerators must stay below the number of bits in an unsigned.
constexpr unsigned Bit(TCommand command) {
    return 1u << static_cast<unsigned>(command);
}

// What follows "--size" and the like: a few numbers with a separator between them. True, and
// `values` set, only when the whole text is exactly that.
template <class T, std::size_t N>
bool ParseList(const std::string& text, char separator, T (&values)[N]) {
    // Numbers collect here first, so a text that fails halfway, such as "640xA", leaves the
    // caller's values as they were.
    T read[N] = {};
    const char* p = text.data();
    const char* const end = p + text.size();
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (p == end || *p != separator) return false;
            ++p;
        }
        // from_chars takes no leading blank and no '+', ignores the locale and reports a number
        // too large for T as an error. "640x480" reads 640, steps over the 'x' and reads 480.
        const auto [next, error] = std::from_chars(p, end, read[i]);
        if (error != std::errc() || next == p) return false;
        // from_chars accepts "inf" and "nan" for floating-point types; both are refused here, so
        // callers need only check ranges.
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(read[i])) return false;
        }
        p = next;
    }
    // Anything left over makes the text bad: "1,2,3,4" is no colour.
    if (p != end) return false;
    std::copy_n(read, N, values);
    return true;
}

bool ParseColour(const std::string& text, std::optional<TRgb>& colour) {
    int v[3] = {};
    if (!ParseList(text, ',', v)) return false;
    // The range is checked while the numbers are still int; after the cast to eight bits 256 would
    // pass as 0.
    if (std::any_of(v, v + 3, [](int c) { return c < 0 || c > 255; })) return false;
    colour = TRgb{static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                  static_cast<std::uint8_t>(v[2])};
    return true;
}

using TValues = std::span<const std::string>;

// One option of the command line. An option either gives the command (--info, --snapshot)
// or changes how a command runs, for the commands in BelongsTo.
struct TOption {
    // Compared whole and with case. The address of an entry also serves as the option's identity
    // when repeats are looked for.
    const char* Name;
    int Count;        ///< values that follow it
    const char* Form; ///< what its values look like, for the messages
    // Set for an option that gives the command; at most one such option may appear on a line.
    std::optional<TCommand> Gives;
    // A set of Bit values, looked at only when Gives is empty, which is why the entries that give
    // a command leave it 0.
    unsigned BelongsTo;
    /// Stores the values; false, storing nothing, when one is malformed.
    bool (*Apply)(TCommandLine& line, TValues values);
};

// The commands that load a model through the settings on the line. Thumbnail is not among them, so
// --all-meshes is refused there.
constexpr unsigned kReading =
    Bit(TCommand::Viewer) | Bit(TCommand::Info) | Bit(TCommand::Snapshot) | Bit(TCommand::Export);
constexpr unsigned kSnapshot = Bit(TCommand::Snapshot);
constexpr unsigned kThumbnail = Bit(TCommand::Thumbnail);

// The longest time limit of --thumbnail: a day.
constexpr double kMaxTimeLimit = 86400;

// The order of the entries matters to CommandName, which takes the first one that gives a command:
// help is named "--help", not "-h". The lambdas capture nothing, as they must to convert to the
// plain function pointer in Apply.
const TOption kOptions[] = {
    {"--help", 0, "", TCommand::Help, 0, [](TCommandLine&, TValues) { return true; }},
    {"-h", 0, "", TCommand::Help, 0, [](TCommandLine&, TValues) { return true; }},
    {"--version", 0, "", TCommand::Version, 0, [](TCommandLine&, TValues) { return true; }},
    {"--info", 0, "", TCommand::Info, 0, [](TCommandLine&, TValues) { return true; }},
    {"--snapshot", 1, "OUT.png", TCommand::Snapshot, 0,
     [](TCommandLine& line, TValues v) {
         line.Snapshot.Output = v[0];
         return true;
     }},
    {"--export", 1, "OUT.stl, OUT.obj or OUT.ply", TCommand::Export, 0,
     [](TCommandLine& line, TValues v) {
         // Refuses an unknown suffix while parsing, before any model is loaded. Export relies on
         // this when it reads the format without a check.
         if (!MeshFormatOf(v[0])) return false;
         line.ExportOutput = v[0];
         return true;
     }},
    {"--thumbnail", 3, "FILE.dxf OUT.png SIZE, SIZE from 1 to 4096", TCommand::Thumbnail, 0,
     [](TCommandLine& line, TValues v) {
         // A list of one number never reaches its separator, so the 'x' has no effect. The size is
         // checked before anything is stored, which keeps the promise that a refused option
         // changes nothing.
         int size[1] = {};
         if (!ParseList(v[2], 'x', size) || size[0] < 1 || size[0] > kMaxThumbnailSide)
             return false;
         line.Thumbnail.Input = v[0];
         line.Thumbnail.Output = v[1];
         line.Thumbnail.Size = size[0];
         return true;
     }},
    {"--all-meshes", 0, "", std::nullopt, kReading,
     [](TCommandLine& line, TValues) {
         line.AllMeshes = true;
         return true;
     }},
    {"--drawing-colours", 0, "", std::nullopt,
     Bit(TCommand::Viewer) | Bit(TCommand::Info) | Bit(TCommand::Snapshot),
     [](TCommandLine& line, TValues) {
         line.DrawingColours = true;
         return true;
     }},
    {"--layers-off", 1, "layer names separated by commas", std::nullopt,
     Bit(TCommand::Snapshot) | Bit(TCommand::Export),
     [](TCommandLine& line, TValues v) {
         std::vector<std::string> names;
         std::size_t from = 0;
         // Splits at the commas. For "A,B" the first comma is at 1, giving "A"; the search goes on
         // from 2, finds none and takes the rest, "B". Even an empty text yields one name, which
         // is empty.
         for (;;) {
             const std::size_t comma = v[0].find(',', from);
             names.push_back(v[0].substr(from, comma - from));
             if (comma == std::string::npos) break;
             from = comma + 1;
         }
         // Refuses "", "A,,B" and "A," alike, since each contains an empty name.
         if (std::any_of(names.begin(), names.end(), [](const auto& n) { return n.empty(); }))
             return false;
         line.LayersOff = std::move(names);
         return true;
     }},
    {"--size", 1, "WxH, each from 1 to 16384", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         int wh[2] = {};
         if (!ParseList(v[0], 'x', wh)) return false;
         if (std::any_of(wh, wh + 2, [](int n) { return n < 1 || n > kMaxSnapshotSide; }))
             return false;
         line.Snapshot.Width = wh[0];
         line.Snapshot.Height = wh[1];
         return true;
     }},
    {"--mode", 1, "solid, wireframe, points or edges", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         // "edges" is no render mode of its own but the solid mode with Edges set. Each entry sets
         // both fields, so neither keeps an earlier value.
         struct TMode {
             const char* Name;
             TRenderMode Mode;
             bool Edges;
         };
         static const TMode modes[] = {{"solid", rmSolid, false},
                                       {"wireframe", rmWireframe, false},
                                       {"points", rmPoints, false},
                                       {"edges", rmSolid, true}};
         for (const TMode& mode : modes)
             if (v[0] == mode.Name) {
                 line.Snapshot.Mode = mode.Mode;
                 line.Snapshot.Edges = mode.Edges;
                 return true;
             }
         return false;
     }},
    {"--view", 1, "front, back, left, right, top, bottom or iso", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         const std::optional<TStandardView> view = StandardViewNamed(v[0]);
         if (!view) return false;
         line.Snapshot.View = view;
         return true;
     }},
    {"--ortho", 0, "", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues) {
         line.Snapshot.Orthographic = true;
         return true;
     }},
    {"--fit", 0, "", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues) {
         line.Snapshot.Fit = true;
         return true;
     }},
    {"--pan", 1, "X,Y in the view's units", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         float pan[2] = {};
         if (!ParseList(v[0], ',', pan)) return false;
         line.Snapshot.Pan = std::array<float, 2>{pan[0], pan[1]};
         return true;
     }},
    {"--rotate", 1, "RX,RY,RZ in degrees", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         float r[3] = {};
         if (!ParseList(v[0], ',', r)) return false;
         line.Snapshot.Rotation = {r[0], r[1], r[2]};
         return true;
     }},
    {"--z", 1, "a number", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) {
         // The arrays of one element exist because ParseList takes its count from the array's
         // size.
         float z[1] = {};
         if (!ParseList(v[0], ',', z)) return false;
         line.Snapshot.Z = z[0];
         return true;
     }},
    {"--background", 1, "R,G,B, each from 0 to 255", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) { return ParseColour(v[0], line.Snapshot.Background); }},
    {"--colour", 1, "R,G,B, each from 0 to 255", std::nullopt, kSnapshot,
     [](TCommandLine& line, TValues v) { return ParseColour(v[0], line.Snapshot.Colour); }},
    {"--time-limit", 1, "seconds, above 0 and at most 86400", std::nullopt, kThumbnail,
     [](TCommandLine& line, TValues v) {
         double s[1] = {};
         // Zero is refused as well as negative numbers; infinity and NaN were already turned away
         // by ParseList.
         if (!ParseList(v[0], ',', s) || !(s[0] > 0) || s[0] > kMaxTimeLimit) return false;
         line.Thumbnail.TimeLimit = s[0];
         return true;
     }},
    {"--max-input", 1, "a number of bytes", std::nullopt, kThumbnail,
     [](TCommandLine& line, TValues v) {
         // For an unsigned type from_chars accepts no '-', so "-1" is a bad value instead of a
         // huge limit.
         std::uint64_t bytes[1] = {};
         if (!ParseList(v[0], ',', bytes)) return false;
         line.Thumbnail.MaxInput = bytes[0];
         return true;
     }},
};

// The pointer leads into the static table and stays valid for the whole run; an unknown name gives
// null.
const TOption* FindOption(const std::string& name) {
    for (const TOption& option : kOptions)
        if (name == option.Name) return &option;
    return nullptr;
}

// The name of the option that gives `command`, or "the viewer".
std::string CommandName(TCommand command) {
    // An entry with an empty Gives equals no command, so modifiers are passed over. No entry gives
    // Viewer, which therefore falls through to the text below.
    for (const TOption& option : kOptions)
        if (option.Gives == command) return option.Name;
    return "the viewer";
}

std::string UnknownOption(const std::string& arg) {
    std::string message = "unknown option ";
    message += arg;
    message += " (a file of that name opens as ./";
    message += arg;
    message += ")";
    return message;
}

bool IsOption(const std::string& arg) {
    // A single dash other than "-h" starts a file name, so "-part.dxf" is opened rather than
    // refused.
    return arg.starts_with("--") || arg == "-h";
}

// "--size needs a value (WxH, ...)": a value that is missing, or that is the next option.
std::string NeedsValue(const TOption& option) {
    std::string message = option.Name;
    message += option.Count > 1 ? " needs " + std::to_string(option.Count) + " values ("
                                : " needs a value (";
    message += option.Form;
    message += ")";
    return message;
}

std::string BadValue(const TOption& option, TValues values) {
    std::string message = "bad value for ";
    message += option.Name;
    message += ":";
    for (const std::string& v : values) {
        message += " ";
        message += v;
    }
    message += " (";
    message += option.Form;
    message += ")";
    return message;
}

int Info(const TCommandLine& line, std::ostream& out) {
    ModelInfo info;
    // A failed load still prints a JSON description, now with Error filled in, so whoever reads
    // the output gets one format in both cases. The exit code 1 tells them apart.
    try {
        TOpenSettings settings;
        settings.AllMeshes = line.AllMeshes;
        settings.DrawingColours = line.DrawingColours;
        info = LoadModelInfo(line.FileName(), settings);
    } catch (...) {
        info = ModelInfo{};
        info.File = line.FileName();
        info.AllMeshes = line.AllMeshes;
        info.Error = CurrentErrorMessage();
    }
    out << InfoJson(info) << '\n' << std::flush;
    return info.Error ? 1 : 0;
}

// Reports no errors itself: whatever is thrown here is caught in RunCommand, which prints the
// message and returns 1.
int Export(const TCommandLine& line) {
    Tentity entity;
    TOpenSettings settings;
    settings.AllMeshes = line.AllMeshes;
    LoadModel(entity, line.FileName(), settings);
    // Has to come after the load, because the names are looked up in the loaded entity, and before
    // ExportMesh, so that the faces of those layers are not written.
    LeaveOutLayers(entity, LayersNamed(entity, line.LayersOff));
    TExportOptions options;
    // Always holds a value, since the --export entry stores only names whose suffix gives a
    // format.
    options.Format = *MeshFormatOf(line.ExportOutput);
    options.Centre = entity.Centre;
    ExportMesh(entity, line.ExportOutput, options);
    return 0;
}

} // namespace

// Lets a file name with blanks work unquoted: the words "my" and "part.dxf" give "my part.dxf". A
// run of several blanks is lost this way, because the shell has already split it. No words give an
// empty name.
std::string TCommandLine::FileName() const {
    std::string name;
    for (std::size_t i = 0; i < FileWords.size(); ++i) {
        if (i > 0) name += ' ';
        name += FileWords[i];
    }
    return name;
}

const char* UsageText() {
    return kUsage;
}

// Reads options up to the first argument that is none, and takes everything after that as the file
// name. For "--snapshot o.png m.dxf", i goes from 0 over the value to 2, where "m.dxf" ends the
// loop. Throws TUsageError at the first thing wrong, so a line is returned only when it is
// consistent.
TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    std::vector<const TOption*> given;
    std::optional<TCommand> command;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps past the "--" itself, so that a file whose name begins with dashes can follow it.
        if (arg == "--") {
            ++i;
            break;
        }
        if (!IsOption(arg)) break;
        const TOption* option = FindOption(arg);
        if (option == nullptr) throw TUsageError(UnknownOption(arg));
        // Ends the parsing at once, so nothing after --help or --version is checked. A mistake
        // before it has already thrown.
        if (option->Gives == TCommand::Help || option->Gives == TCommand::Version) {
            line.Command = *option->Gives;
            return line;
        }
        // Comes before the check for two commands, so "--info --info" is reported as a repeat and
        // not as a conflict of --info with itself.
        if (std::find(given.begin(), given.end(), option) != given.end())
            throw TUsageError(arg + " is given twice");
        if (option->Gives && command)
            throw TUsageError(CommandName(*command) + " and " + arg + " cannot be used together");
        const auto count = static_cast<std::size_t>(option->Count);
        // A value may begin with a single dash, as in "--pan -5,3"; only a double dash is taken
        // for the next option.
        for (std::size_t k = 1; k <= count; ++k)
            if (i + k >= args.size() || args[i + k].starts_with("--"))
                throw TUsageError(NeedsValue(*option));
        // A view into args, not a copy, so an Apply has to copy whatever it keeps.
        const TValues values(args.data() + i + 1, count);
        if (!option->Apply(line, values)) throw TUsageError(BadValue(*option, values));
        if (option->Gives) command = option->Gives;
        given.push_back(option);
        // Skips the values just used; the loop's own ++i then skips the option.
        i += count;
    }
    line.FileWords.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    line.Command = command.value_or(TCommand::Viewer);

    // Checked only after the loop, because a modifier may stand before its command: "--size
    // 640x480 --snapshot o.png" is valid. Without any command, --size is refused as no option of
    // the viewer.
    for (const TOption* option : given)
        if (!option->Gives && (option->BelongsTo & Bit(line.Command)) == 0)
            throw TUsageError(std::string(option->Name) + " is not an option of " +
                              CommandName(line.Command));
    // A thumbnail gets its model from its own three values, so file words are an error here,
    // whereas the other commands need them. The viewer alone may start without a file.
    if (line.Command == TCommand::Thumbnail) {
        if (!line.FileWords.empty())
            throw TUsageError("--thumbnail takes its model as its first value; unexpected: " +
                              line.FileName());
    } else if (line.Command != TCommand::Viewer && line.FileWords.empty()) {
        throw TUsageError(CommandName(line.Command) + " needs a model file");
    }
    return line;
}

// Must name the same commands as the cases in RunCommand that break out of the switch:
// RunOwnOption uses it to keep them from getting there.
bool DrawsWithGl(TCommand command) {
    return command == TCommand::Viewer || command == TCommand::Snapshot ||
           command == TCommand::Thumbnail;
}

// Returns 0 on success and 1 on failure; code 2 belongs to RunOwnOption. Help, Version and Info
// write to out, messages go to err, and no exception from a command leaves the function.
int RunCommand(const TCommandLine& line, std::ostream& out, std::ostream& err) {
    try {
        switch (line.Command) {
        case TCommand::Help:
            out << kUsage;
            return 0;
        case TCommand::Version:
            out << "Polyvane " << kVersion << '\n';
            return 0;
        case TCommand::Info:
            return Info(line, out);
        case TCommand::Export:
            return Export(line);
        case TCommand::Viewer:
        case TCommand::Snapshot:
        case TCommand::Thumbnail:
            break;
        }
        // Reached only when a drawing command is passed to this function directly.
        err << "polyvane: " << CommandName(line.Command) << " draws with OpenGL, which this "
            << "executable does not load\n";
    } catch (...) {
        err << "polyvane: " << CurrentErrorMessage() << '\n';
    }
    return 1;
}

std::optional<int> RunOwnOption(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err, TCommandLine* drawing) {
    TCommandLine line;
    // The try covers the parsing alone, so code 2 stands for a usage error and never for a command
    // that failed while running.
    try {
        line = ParseCommandLine(args);
    } catch (const TUsageError& e) {
        err << "polyvane: " << e.what() << '\n' << kUsage;
        return 2;
    }
    // An empty result tells the caller that it has to draw. The parsed line goes out through
    // drawing, which may be null when only the answer is of interest.
    if (DrawsWithGl(line.Command)) {
        if (drawing != nullptr) *drawing = std::move(line);
        return std::nullopt;
    }
    return RunCommand(line, out, err);
}

} // namespace pv
