/*
 * Builds the new list from the front, so a name opened again moves up: b opened on {a, b, c} gives
 * {b, a, c}.
 */
#include "recent_files.h"

#include <algorithm>

namespace pv {

std::vector<std::string> WithRecentFile(std::vector<std::string> list, const std::string& fileName,
                                        std::size_t keep) {
    std::vector<std::string> result;
    if (!fileName.empty()) result.push_back(fileName);
    for (std::string& name : list)
        if (!name.empty() && std::find(result.begin(), result.end(), name) == result.end())
            result.push_back(std::move(name));
    // Cut after the duplicates went, so they take no place.
    if (result.size() > keep) result.resize(keep);
    return result;
}

} // namespace pv
