#include "file_tail.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace pv {

namespace {

// The last pair of a complete DXF file and what may follow it lie within these bytes.
constexpr std::streamoff kTailBytes = 4096;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1a' || c == '\0';
}

// `text` without the blanks at both ends.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text before the last line of `text` (which has no trailing blanks), and that line.
std::string_view LastLine(std::string_view& text) {
    const std::size_t end = text.find_last_of("\r\n");
    const std::string_view line = end == std::string_view::npos ? text : text.substr(end + 1);
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end);
    return line;
}

bool TextEndsWithEof(std::string_view tail) {
    tail = Trimmed(tail);
    if (Trimmed(LastLine(tail)) != "EOF") return false;
    tail = Trimmed(tail);
    return Trimmed(LastLine(tail)) == "0";
}

// A binary file's last pair: the group code 0 (two bytes, or one in the oldest files), then
// "EOF" and its terminating NUL.
bool BinaryEndsWithEof(std::string_view tail) {
    constexpr std::string_view kEof("EOF\0", 4);
    if (tail.size() < kEof.size() + 1 || !tail.ends_with(kEof)) return false;
    return tail[tail.size() - kEof.size() - 1] == '\0';
}

} // namespace

bool FileEndsWithEof(const std::string& fileName, std::uint64_t size) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file.seekg(0, std::ios::end)) return false;
    const std::streamoff length = file.tellg();
    if (length < 0 || static_cast<std::uint64_t>(length) != size) return false;
    const std::streamoff start = std::max<std::streamoff>(0, length - kTailBytes);
    std::string tail(static_cast<std::size_t>(length - start), '\0');
    if (!file.seekg(start) || !file.read(tail.data(), static_cast<std::streamsize>(tail.size())))
        return false;
    return BinaryEndsWithEof(tail) || TextEndsWithEof(tail);
}

} // namespace pv
