// The texts of the error box: the full-stop rule, and a short form of very long messages for
// display (the recorder and the logs keep the exact text).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

/// Whether the box appends a full stop to `message`: when the code of its last character lies
/// above that of the full stop (letters, digits and every non-ASCII character among them).
bool NeedsFullStop(std::string_view message);

/// The box text for an error message: the message, with a full stop when NeedsFullStop.
std::string ErrorBoxText(std::string_view message);

/// `text` itself when it has at most `head` + `tail` bytes; otherwise its first `head` and
/// last `tail` bytes joined by an ellipsis. Cuts fall on UTF-8 character boundaries.
std::string ElideMiddle(std::string_view text, std::size_t head, std::size_t tail);

} // namespace pv
