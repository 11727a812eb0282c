/*
 * Compares a line with a word piece by piece, never joining the pieces.
 */
#include "line_reader.h"

namespace pv {

bool TLineReader::LineIs(std::string_view word) {
    std::size_t length = 0;
    bool same = true;
    ReadPieces([&](std::string_view piece) {
        if (same && length + piece.size() <= word.size())
            same = word.compare(length, piece.size(), piece) == 0;
        else
            same = false;
        length += piece.size();
    });
    // A line that is only a prefix, ENT for ENTITIES, fails on length.
    return same && length == word.size();
}

} // namespace pv
