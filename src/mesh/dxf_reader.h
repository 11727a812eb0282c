// Reads the 3DFACE entities of a DXF text file into an entity.
//
// After the line "ENTITIES" the text is taken as pairs of lines: an integer group code, then
// a value. Codes 10..13, 20..23, 30..33 set the x, y, z of corners 0..3; group code 0 starts
// the next entity, and the 3DFACE that it ends is built from the corners as they stand: one
// triangle (corners 2, 1, 0) when corner 3 equals corner 2, else two (3, 2, 1 and 3, 1, 0).
// Reading ends at the group code 0 "ENDSEC" that closes the section, or at the end of the
// text. A line ends at CR, CR LF or LF; Ctrl-Z ends the text.
#pragma once

#include "mesh.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

/// Where the reader's bytes come from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Fills up to `size` bytes; returns 0 only at the end. Throws InOutError on failure.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

/// Appends the faces of the DXF text from `source` to `entity` (which is not emptied).
/// Throws ConvertError for a group code that is not an integer and FloatOverflow for a corner
/// value beyond float range; faces built before an error stay.
void ReadDxf(Tentity& entity, ByteSource& source);

/// Empties `entity` and reads the DXF text `bytes`.
void ReadDxfString(Tentity& entity, std::string_view bytes);

/// Opens a file for reading as the reader needs it: "File not found", "Invalid filename",
/// "Too many open files", "File access denied" (also for folders, FIFOs and devices) or
/// "I/O error <errno>". The descriptor is closed when the object dies.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& fileName);
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    int fd_ = -1;
};

} // namespace pv
