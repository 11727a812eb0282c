// Reads every mesh entity of a DXF file's model space: 3DFACEs, polyface and polygon meshes
// (POLYLINE with its VERTEX records), MESH (its level-0 cage), and blocks placed by INSERT
// and MINSERT, nested and arrayed. The file may be a text or a binary DXF file, which is read
// by the same rules (pair_reader.h); a real of a binary file is stored as a text's would be,
// from its exact value.
//
// The text is read by sections: SECTION and a group code 2 name one, ENDSEC ends it; BLOCK
// ... ENDBLK in BLOCKS define blocks; a text without sections is read as one entities
// section. The reading ends at the ENDSEC of the ENTITIES section. Model space is the
// ENTITIES section less the entities marked for paper space (group 67 = 1). Only the values
// the reading uses are converted: integers by the integer text conversion, coordinates by
// the coordinate rules, worked out in long double (placements included) and stored in single
// precision once. An entity cut off by the end of the text is built from what it holds.
#pragma once

#include "blocks.h"
#include "byte_source.h"
#include "face_sink.h"
#include "mesh_stats.h"
#include "read_progress.h"

namespace pv {

/// Hands the triangles of model space to `sink` in the order the entities stand (a placed
/// block's where its INSERT stands) and counts them, and the records that give none, in
/// `stats`. Throws ConvertError (a group code or a used integer value), FloatOverflow (a
/// stored coordinate beyond single precision, or, in a binary file, infinite or not a
/// number), TLimitError (placements that would pass `limits`, before any of their faces is
/// built), TBinaryCutOff (a binary file that ends inside a group code or a value), the
/// source's InOutError and TCancelled; what was handed on and counted before an error stays.
void ReadAllMeshes(ByteSource& source, TFaceSink& sink, TMeshStats& stats,
                   TReadProgress* progress = nullptr, const TPlacementLimits& limits = {});

} // namespace pv
