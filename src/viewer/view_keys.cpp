/*
 * Holds two constant tables, one pairing view commands with key texts and movement slots, the
 * other listing help lines, and hands them out as spans over static storage. A command's slot
 * comes from a search of the first table, and the Markdown text is built from the second. Nothing
 * in the code ties the tables together, so a key added to one has to be written into the other by
 * hand.
 */
#include "view_keys.h"

#include <algorithm>

namespace pv {

namespace {

// A key moves what the drag of its direction moves, with the drag's sign: the left drag
// across turns about Z (slot msRotationZ), up and down about X (msRotationX); the right drag
// across about Y (msRotationY), up and down the distance (msPositionZ).
constexpr TViewKey kKeys[] = {
    {TViewCommand::Fit, "Home", 0},
    {TViewCommand::Reset, "Ctrl+Home", 0},
    {TViewCommand::Nearer, "PgUp", msPositionZ},
    {TViewCommand::Farther, "PgDown", msPositionZ},
    {TViewCommand::TurnLeft, "Left", msRotationZ},
    {TViewCommand::TurnRight, "Right", msRotationZ},
    {TViewCommand::TurnUp, "Up", msRotationX},
    {TViewCommand::TurnDown, "Down", msRotationX},
    {TViewCommand::SpinLeft, "Shift+Left", msRotationY},
    {TViewCommand::SpinRight, "Shift+Right", msRotationY},
    {TViewCommand::PanLeft, "Ctrl+Left", 0},
    {TViewCommand::PanRight, "Ctrl+Right", 0},
    {TViewCommand::PanUp, "Ctrl+Up", 0},
    {TViewCommand::PanDown, "Ctrl+Down", 0},
    {TViewCommand::Front, "1", 0},
    {TViewCommand::Back, "Ctrl+1", 0},
    {TViewCommand::Right, "3", 0},
    {TViewCommand::Left, "Ctrl+3", 0},
    {TViewCommand::Top, "7", 0},
    {TViewCommand::Bottom, "Ctrl+7", 0},
    {TViewCommand::Isometric, "9", 0},
    {TViewCommand::Orthographic, "5", 0},
    {TViewCommand::Measure, "M", 0},
    {TViewCommand::LeaveMeasure, "Esc", 0},
};

// These rows also name keys that kKeys does not hold, such as Ctrl+C and F5. The amounts are plain
// text: "5 %" repeats kPanStep of TViewerModel and has to be changed along with it.
constexpr THelpRow kHelp[] = {
    {"left drag", "turn: across about Z (rX holds it), up and down about X (rY)"},
    {"right drag", "across: turn about Y (rZ); up and down: nearer and farther (Z)"},
    {"middle drag", "move the model in the view's plane"},
    {"wheel", "one unit nearer (away from you) or farther, toward the point under the cursor (Z)"},
    {"Left, Right", "turn as the left drag to the left and right, 5 degrees (rX)"},
    {"Up, Down", "turn as the left drag up and down, 5 degrees (rY)"},
    {"Shift+Left, Shift+Right", "turn as the right drag to the left and right, 5 degrees (rZ)"},
    {"Page Up, Page Down", "one unit nearer, farther (Z)"},
    {"Ctrl+arrows", "move the model toward the arrow by 5 % of the view's height"},
    {"Home", "fit the whole model in the view, centred"},
    {"Ctrl+Home", "the view of an opening: no turn, ten units away, natural size"},
    {"1, Ctrl+1", "front view, back view"},
    {"3, Ctrl+3", "right view, left view"},
    {"7, Ctrl+7", "top view, bottom view"},
    {"9", "isometric view"},
    {"5", "orthographic projection on or off"},
    {"M", "measure a distance: click two points (Esc leaves)"},
    {"Ctrl+C", "copy the last measurement"},
    {"Ctrl+I", "model information"},
    {"Ctrl+L", "the layers: show or hide the faces of each"},
    {"Ctrl+O", "open a file"},
    {"F5", "read the file again, keeping the view"},
    {"Ctrl+S", "save the view as a PNG picture"},
    {"Ctrl+Q", "quit"},
    {"F1", "this help"},
};

} // namespace

std::span<const TViewKey> ViewKeys() {
    return kKeys;
}

// A result of 0 has two meanings: the command has no slot, as Fit, or it is not in the table at
// all. TurnUp gives msRotationX. Were a command listed twice, the first entry would decide.
std::int32_t SlotOf(TViewCommand command) {
    const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [&](const TViewKey& k) { return k.Command == command; });
    return key == std::end(kKeys) ? 0 : key->Slot;
}

std::span<const THelpRow> HelpRows() {
    return kHelp;
}

std::string HelpTableMarkdown() {
    std::string table = "| key or mouse | does |\n|---|---|\n";
    // The cells are copied without escaping, so a "|" in a help text would split its row. The last
    // row comes out as "| F1 | this help |".
    for (const THelpRow& row : kHelp) {
        table += "| ";
        table += row.Keys;
        table += " | ";
        table += row.Does;
        table += " |\n";
    }
    return table;
}

} // namespace pv
