/*
 * Words the messages of the error types: each constructor builds its complete text first and hands
 * it to the PvError base.
 */
#include "errors.h"

namespace pv {

namespace {
std::string InOutMessage(InOutError::Kind kind, int err) {
    switch (kind) {
    case InOutError::Kind::NotFound:
        return "File not found";
    case InOutError::Kind::InvalidName:
        return "Invalid filename";
    case InOutError::Kind::TooManyFiles:
        return "Too many open files";
    case InOutError::Kind::AccessDenied:
        return "File access denied";
    case InOutError::Kind::Other:
        // Leaves the switch for the numbered text below, so Other with err 5 reads "I/O error 5";
        // the named kinds drop the number from their text.
        break;
    }
    return "I/O error " + std::to_string(err);
}
} // namespace

ConvertError::ConvertError(std::string_view text)
    : PvError("'" + std::string(text) + "' is not a valid integer value") {}

FloatOverflow::FloatOverflow() : PvError("Floating point overflow") {}

// The message is made from the parameters, since the base is constructed before What and Errno are
// set.
InOutError::InOutError(Kind kind, int err)
    : PvError(InOutMessage(kind, err)), What(kind), Errno(err) {}

ListIndexError::ListIndexError(long long index)
    : PvError("List index out of bounds (" + std::to_string(index) + ")") {}

} // namespace pv
