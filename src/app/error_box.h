// The one guard around every event handler: an exception that escapes a handler is reported
// in the error box and goes no further, so the code that caused the event goes on.
#pragma once

#include "base/errors.h"
#include "polyvane_version.h"

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace pv {

/// The application title: the caption of the error box.
inline constexpr char kApplicationTitle[] = "Polyvane " POLYVANE_VERSION;

/// Receives the box text (full stop applied, nothing elided) of every reported error.
using ErrorSink = std::function<void(const std::string& boxText)>;

/// Sends reports to `sink` instead of the message box (tests record them); an empty sink
/// brings the box back. Returns the sink that was in place.
ErrorSink SetErrorSink(ErrorSink sink);

/// Shows `message` in the error box: caption kApplicationTitle, error icon, OK, the full-stop
/// rule applied. A very long text is shown shortened in the middle.
void ReportError(std::string_view message) noexcept;

/// Runs one event handler and reports whatever escapes it.
template <class F> void Guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const std::bad_alloc&) {
        ReportError("Out of memory");
    } catch (const std::exception& e) {
        ReportError(MessageOf(e));
    } catch (...) {
        ReportError("Unknown error");
    }
}

} // namespace pv
