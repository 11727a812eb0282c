// Whether a DXF file ends as a complete one does: with the group code 0 and the value EOF, in
// text or in binary form.
#pragma once

#include <cstdint>
#include <string>

namespace pv {

/// True when the file `fileName` holds `size` bytes and its last pair is a group code 0 with
/// the value EOF: in text, the last two lines read "0" and "EOF" (blanks around them and
/// empty lines, Ctrl-Z and NUL bytes after them allowed); in binary, the bytes "EOF" and a
/// NUL after a group code 0. False for a file of another size (it changed since it was
/// read), one that cannot be read, and anything else.
bool FileEndsWithEof(const std::string& fileName, std::uint64_t size);

} // namespace pv
