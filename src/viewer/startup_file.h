// The model named on the command line: the arguments after the program, joined by single
// blanks, name it exactly as written (neither trimmed nor unquoted).
#pragma once

#include <string>
#include <vector>

namespace pv {

/// The arguments after the program joined by single blanks; empty when there are none.
std::string StartupFileName(const std::vector<std::string>& arguments);

/// Whether `name` names an existing regular file (symbolic links followed). Folders, missing
/// files and the empty name do not count.
bool IsExistingRegularFile(const std::string& name);

} // namespace pv
