// The program's own command-line options, handled before the viewer starts.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pv {

/// Runs `--help`, `--version`, `--info FILE` or `--snapshot ...` when `args` (the arguments
/// after the program) start with one of them, and returns the exit code. Any other first
/// argument that starts with `--` is a usage error (exit code 2). Returns nothing when the
/// arguments are for the viewer.
std::optional<int> RunOwnOption(const std::vector<std::string>& args, std::ostream& out,
                                std::ostream& err);

} // namespace pv
