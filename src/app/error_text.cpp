/*
 * Finishes error messages for display: adds a full stop depending on the last byte, and shortens
 * long texts without splitting a UTF-8 character.
 */
#include "error_text.h"

namespace pv {

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool NeedsFullStop(std::string_view message) {
    return !message.empty() && static_cast<unsigned char>(message.back()) > '.';
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    if (NeedsFullStop(message)) text += '.';
    return text;
}

std::string ElideMiddle(std::string_view text, std::size_t head, std::size_t tail) {
    if (text.size() <= head + tail) return std::string(text);
    std::size_t headEnd = head;
    // A character that straddles the cut is dropped whole: with `head` 4 and a two-byte character
    // at bytes 3 and 4, headEnd moves back to 3.
    while (headEnd > 0 && IsContinuationByte(text[headEnd]))
        --headEnd;
    std::size_t tailStart = text.size() - tail;
    while (tailStart < text.size() && IsContinuationByte(text[tailStart]))
        ++tailStart;
    std::string shown(text.substr(0, headEnd));
    shown += "\u2026";
    shown += text.substr(tailStart);
    return shown;
}

} // namespace pv
