// Errors raised by the mesh model. Each type builds its exact user-facing message in one place.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pv {

/// Base of every error that the viewer reports to the user.
class PvError : public std::runtime_error {
public:
    explicit PvError(const std::string& message) : std::runtime_error(message), message_(message) {}
    /// The whole message; what() stops at a NUL character that a quoted text may hold.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

/// The message to show for any exception: the whole text of a PvError, else what().
std::string MessageOf(const std::exception& e);

/// The message for the exception being handled; call it inside a catch block. "Out of
/// memory" for std::bad_alloc, MessageOf for any other std::exception, "Unknown error" for
/// anything else.
std::string CurrentErrorMessage();

/// A text that is not a valid integer: "'<text>' is not a valid integer value".
class ConvertError : public PvError {
public:
    explicit ConvertError(std::string_view text);
};

/// A finite computation whose stored single-precision result is infinite.
class FloatOverflow : public PvError {
public:
    FloatOverflow();
};

/// A failure to open or read a file.
class InOutError : public PvError {
public:
    enum class Kind { NotFound, InvalidName, TooManyFiles, AccessDenied, Other };
    /// `err` is the operating system's error number; it appears in the message of `Other` only.
    InOutError(Kind kind, int err);

    Kind What;
    int Errno;
};

/// An index outside an ordered list: "List index out of bounds (<index>)".
class ListIndexError : public PvError {
public:
    explicit ListIndexError(long long index);
};

} // namespace pv
