/*
 * Rebuilds a name split into arguments, so "my" and "part.dxf" give "my part.dxf", and tests for a
 * regular file.
 */
#include "startup_file.h"

#include <filesystem>
#include <system_error>

namespace pv {

std::string StartupFileName(const std::vector<std::string>& arguments) {
    std::string name;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) name += ' ';
        name += arguments[i];
    }
    return name;
}

bool IsExistingRegularFile(const std::string& name) {
    if (name.empty()) return false;
    std::error_code ec;
    // Through ec, a failed status query yields false, not an exception.
    return std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

} // namespace pv
