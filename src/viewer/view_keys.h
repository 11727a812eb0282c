// The keys of the view commands and the help that lists them with the mouse: one table, which
// the window binds, its help window shows and the README repeats.
#pragma once

#include "scene/mouse3d.h"

#include <span>
#include <string>

namespace pv {

/// The commands the view's keys run.
enum class TViewCommand {
    Fit,
    Reset,
    Nearer,
    Farther,
    TurnLeft,  ///< as the left drag to the left
    TurnRight, ///< as the left drag to the right
    TurnUp,    ///< as the left drag up
    TurnDown,  ///< as the left drag down
    SpinLeft,  ///< as the right drag to the left
    SpinRight, ///< as the right drag to the right
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    Front,
    Back,
    Right,
    Left,
    Top,
    Bottom,
    Isometric,
    Orthographic,
    Measure,
    LeaveMeasure,
};

/// A key of a view command. The keys are no shortcuts of menu items: they reach the command
/// only from the view or the window, never from an edit.
struct TViewKey {
    TViewCommand Command;
    const char* Key; ///< in the portable text of a key sequence: "Ctrl+Home", "Shift+Left", "1"
    /// The movement whose block button holds the command; 0 for none.
    std::int32_t Slot;
};

/// Every key of the view commands. Digits count from the main row and from the keypad (with
/// Num Lock on: off, the keypad sends Home, End, Page Up, ...).
std::span<const TViewKey> ViewKeys();

/// The movement that holds `command` (TMovementSlot), or 0.
std::int32_t SlotOf(TViewCommand command);

/// One line of the help: the keys or mouse action, and what it does.
struct THelpRow {
    const char* Keys;
    const char* Does;
};

/// The mouse and keys, as the help window and the README's table list them.
std::span<const THelpRow> HelpRows();

/// The rows as a Markdown table with the header "| key or mouse | does |".
std::string HelpTableMarkdown();

} // namespace pv
