// Reads the 3DFACE entities of a DXF text.
//
// After the line "ENTITIES" the text is taken as pairs of lines: an integer group code, then
// a value. Codes 10..13, 20..23, 30..33 set the x, y, z of corners 0..3, which persist from
// one entity to the next; group code 0 starts the next entity, and the 3DFACE that it ends
// is built from the corners as they stand (EmitFace3d). Reading ends at the group code 0
// "ENDSEC" that closes the section, or at the end of the text.
//
// Each 3DFACE's group 8 (its layer) and 62 and 420 (its colour) give its faces' style, which
// the sink is told of (TFaceSink::Style); the entries of the LAYER table are read on the way to
// the ENTITIES line. Faces read without a line that names the ENTITIES section are of layer
// "0" and the foreground colour.
//
// Only DXF text is read: a binary DXF file (kBinaryDxfSentinel) gives nothing, and says so.
#pragma once

#include "byte_source.h"
#include "face_sink.h"
#include "read_progress.h"

#include <vector>

namespace pv {

/// What the reading of the 3DFACEs found besides faces.
struct TFaceReading {
    bool EntitiesFound = false; ///< a line reads ENTITIES (without one, the text gives nothing)
    bool Binary = false;        ///< the file is a binary DXF file, which gives nothing
};

/// Hands the triangles of the 3DFACEs of `source` to `sink`. Throws ConvertError for a group
/// code that is not an integer, FloatOverflow for a corner value beyond float range and the
/// source's InOutError; the triangles handed on before an error stay handed on. With
/// `progress`, counts bytes and stops with TCancelled when asked to.
/// `layers`, when given, receives the layers, numbered as the styles number them.
TFaceReading Read3dFaces(ByteSource& source, TFaceSink& sink, TReadProgress* progress = nullptr,
                         std::vector<TLayerEntry>* layers = nullptr);

} // namespace pv
