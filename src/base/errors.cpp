/*
 * Composes the texts the user sees for failures. Each error's constructor builds its message once
 * and hands it to PvError; the catching side gets it back through MessageOf or, inside a catch
 * block, CurrentErrorMessage. Texts are joined as std::string, so a NUL in quoted input survives,
 * and MessageOf prefers Message() to what() to keep it.
 */
#include "errors.h"

#include <new>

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
        // Leaves the switch for the numbered message below: err 5 gives "I/O error 5".
        break;
    }
    std::string message = "I/O error ";
    message += std::to_string(err);
    return message;
}
} // namespace

namespace {
std::string Quoted(std::string_view text, const char* after) {
    std::string message = "'";
    message += text;
    message += "'";
    message += after;
    return message;
}
} // namespace

std::string MessageOf(const std::exception& e) {
    if (const auto* pv = dynamic_cast<const PvError*>(&e)) return pv->Message();
    return e.what();
}

std::string CurrentErrorMessage() {
    try {
        // Rethrows the exception being handled; with none, this would call std::terminate. The
        // handler for bad_alloc must stay before that for std::exception, its base, or it would
        // never run.
        throw;
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return MessageOf(e);
    } catch (...) {
        return "Unknown error";
    }
}

ConvertError::ConvertError(std::string_view text)
    : PvError(Quoted(text, " is not a valid integer value")) {}

FloatOverflow::FloatOverflow() : PvError("Floating point overflow") {}

InOutError::InOutError(Kind kind, int err)
    : PvError(InOutMessage(kind, err)), What(kind), Errno(err) {}

ListIndexError::ListIndexError(long long index)
    : PvError(std::string("List index out of bounds (") + std::to_string(index) += ")") {}

} // namespace pv
