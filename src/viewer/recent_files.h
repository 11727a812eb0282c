// The list of recently opened files: newest first, each name once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pv {

/// How many names the list keeps.
inline constexpr std::size_t kRecentFileCount = 6;

/// `list` with `fileName` put first (unless it is empty): every later entry of a name already
/// listed goes, as do empty names, and only the first `keep` names stay. Names are compared as
/// written; give them in one form (absolute) so that a file is found again.
std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& fileName,
                                        std::size_t keep = kRecentFileCount);

} // namespace pv
