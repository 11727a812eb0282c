#include "face_reader.h"

#include "base/errors.h"
#include "base/text_convert.h"
#include "line_reader.h"

#include <algorithm>
#include <cstdint>

namespace pv {

namespace {

// Position of a corner coordinate among the twelve (corner * 3 + axis), or -1.
int CornerSlot(std::int32_t code) {
    if (code < 10 || code > 33) return -1;
    const int axis = code / 10 - 1, corner = code % 10;
    return corner <= 3 ? corner * 3 + axis : -1;
}

float& Coordinate(TCorner (&corners)[4], int slot) {
    static constexpr float TCorner::*kAxis[3] = {&TCorner::x, &TCorner::y, &TCorner::z};
    return corners[slot / 3].*kAxis[slot % 3];
}

} // namespace

void Read3dFaces(ByteSource& source, TFaceSink& sink, TReadProgress* progress) {
    TLineReader in(source, progress);

    bool found;
    do {
        found = in.LineIs("ENTITIES");
    } while (!found && !in.AtEnd());
    if (!found) return;

    TCorner corners[4] = {};
    bool inFace = false;
    do {
        IntScanner codeLine;
        in.ReadPieces([&](std::string_view piece) { codeLine.Feed(piece); });
        if (!codeLine.Valid()) {
            in.SkipLine(); // the value line belongs to the pair read before the error
            throw ConvertError(codeLine.Quoted());
        }
        const std::int32_t code = codeLine.Value();
        if (code == 0) {
            if (inFace) EmitFace3d(sink, corners);
            char name[7];
            std::size_t length = 0;
            in.ReadPieces([&](std::string_view piece) {
                for (const char ch : piece) {
                    if (length < sizeof name) name[length] = ch;
                    ++length;
                }
            });
            const std::string_view value(name, std::min(length, sizeof name));
            inFace = length == 6 && value == "3DFACE";
            if (length == 6 && value == "ENDSEC") return;
        } else if (const int slot = CornerSlot(code); slot >= 0) {
            RealScanner number;
            in.ReadPieces([&](std::string_view piece) { number.Feed(piece); });
            Coordinate(corners, slot) = number.Finish();
        } else {
            in.SkipLine();
        }
    } while (!in.AtEnd());
}

} // namespace pv
