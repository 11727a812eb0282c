/*
 * Loads a model and describes it as one line of JSON. LoadModelInfo runs LoadModel, keeps the
 * message of a failed load instead of passing the exception on, and fills a ModelInfo from
 * whatever the entity then holds. ModelDigest feeds the geometry through TFloatHasher into one
 * SHA-256. InfoJson only formats a filled ModelInfo and leaves out the groups that its flags say
 * were not asked for.
 */
#include "info.h"

#include "base/errors.h"
#include "mesh_summary.h"
#include "model_load.h"
#include "sha256.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pv {

namespace {

// Hands little-endian float32 values to the hash in blocks, not one call for each value.
class TFloatHasher {
public:
    explicit TFloatHasher(Sha256& hash) : hash_(hash) {}
    TFloatHasher(const TFloatHasher&) = delete;
    TFloatHasher& operator=(const TFloatHasher&) = delete;
    // Hands over what is still buffered. The hash must outlive this object, which holds only a
    // reference to it.
    ~TFloatHasher() { Flush(); }

    // The bytes are taken by shifting, not copied from memory, so the digest doesn't depend on the
    // machine's byte order.
    void Put(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::uint8_t* le = block_ + used_;
        le[0] = static_cast<std::uint8_t>(bits);
        le[1] = static_cast<std::uint8_t>(bits >> 8);
        le[2] = static_cast<std::uint8_t>(bits >> 16);
        le[3] = static_cast<std::uint8_t>(bits >> 24);
        used_ += 4;
        // The block size is a multiple of 4, so a value never straddles two blocks and the buffer
        // is full exactly here.
        if (used_ == sizeof block_) Flush();
    }
    void Flush() {
        if (used_ > 0) hash_.Update(block_, used_);
        used_ = 0;
    }

private:
    Sha256& hash_;
    std::uint8_t block_[16384];
    std::size_t used_ = 0;
};

std::string JsonFloat(float v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float,
    // with a decimal point in any locale.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string JsonVec(const std::optional<TVec3>& v) {
    if (!v) return "null";
    std::string out = "[";
    out += JsonFloat(v->x);
    out += ", ";
    out += JsonFloat(v->y);
    out += ", ";
    out += JsonFloat(v->z);
    out += "]";
    return out;
}

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong two-byte forms, and bytes above F4 only values beyond
    // U+10FFFF, so none of them is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the string is invalid. The check also keeps the loop below
    // inside the string.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // Rejects what the lead byte alone can't: overlong forms (E0 80 80), surrogates (ED A0 80 is
    // U+D800) and values past the last code point (F4 90 80 80 is 0x110000).
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// A JSON string. Bytes that are not UTF-8 are written as the code points of the same value.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = Utf8Length(s, i);
        // Only multi-byte sequences are copied whole. Length 1 (ASCII) and length 0 (invalid) both
        // go on below as a single byte, so the loop advances in every case.
        if (n > 1) {
            out.append(s, i, n);
            i += n;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        }
    }
    return out + "\"";
}

} // namespace

// The order is part of the digest: all points first, then all normals. Changing it, or the float
// width, changes the digest of every model that has faces. A face without vertices adds nothing to
// either pass.
std::string ModelDigest(const Tentity& entity) {
    Sha256 hash;
    TFloatHasher floats(hash);
    for (const tface& f : entity.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            const Tpoint& p = *f.Vertices[i].Point;
            floats.Put(p.x);
            floats.Put(p.y);
            floats.Put(p.z);
        }
    for (const tface& f : entity.Faces) {
        if (f.Vertices.empty()) continue;
        const TVec3& n = f.Vertices[0].Normal;
        floats.Put(n.x);
        floats.Put(n.y);
        floats.Put(n.z);
    }
    // Must come before HexDigest: the destructor would flush only after the digest had been taken,
    // and the last partial block would be missing from it.
    floats.Flush();
    return hash.HexDigest();
}

ModelInfo LoadModelInfo(const std::string& file, bool allMeshes) {
    TOpenSettings settings;
    settings.AllMeshes = allMeshes;
    return LoadModelInfo(file, settings);
}

ModelInfo LoadModelInfo(const std::string& file, const TOpenSettings& settings) {
    ModelInfo info;
    info.File = file;
    info.AllMeshes = settings.AllMeshes;
    Tentity entity;
    TLoadTimes times;
    TReadReport report;
    // Entity, times and report are declared outside the try, so what LoadModel had put into them
    // before an exception is still described below.
    try {
        LoadModel(entity, file, settings, &times, &report);
    } catch (...) {
        info.Error = CurrentErrorMessage();
    }
    info.Stats = report.Stats;
    if (report.Binary && !report.AllMeshes) info.Note = BinaryFileHint();
    info.ReadSeconds = times.Read;
    info.NormalsSeconds = times.Normals;
    info.CentreSeconds = times.Centre;
    info.Faces = entity.Faces.size();
    info.Points = entity.Points.size();
    if (!entity.Points.empty()) {
        // The box starts at the first point rather than at zero, which would wrongly pull the
        // origin into a model lying away from it.
        TVec3 lo = {entity.Points[0].x, entity.Points[0].y, entity.Points[0].z}, hi = lo;
        for (const Tpoint& p : entity.Points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        info.BoxMin = lo;
        info.BoxMax = hi;
    }
    info.Digest = ModelDigest(entity);
    info.DrawingColours = settings.DrawingColours;
    if (settings.DrawingColours) {
        info.Layers = LayersWithFaces(entity);
        info.Colours = DistinctFaceColours(entity);
    }
    return info;
}

std::string InfoJson(const ModelInfo& info) {
    char seconds[160];
    std::snprintf(seconds, sizeof seconds,
                  "\"read_seconds\": %.6f, \"normals_seconds\": %.6f, \"centre_seconds\": %.6f",
                  info.ReadSeconds, info.NormalsSeconds, info.CentreSeconds);
    std::string out = "{\"file\": ";
    out += JsonString(info.File);
    out += ", \"faces\": ";
    out += std::to_string(info.Faces);
    out += ", \"points\": ";
    out += std::to_string(info.Points);
    out += ", \"bbox_min\": ";
    out += JsonVec(info.BoxMin);
    out += ", \"bbox_max\": ";
    out += JsonVec(info.BoxMax);
    out += ", \"digest\": \"";
    out += info.Digest;
    out += "\", \"error\": ";
    out += info.Error ? JsonString(*info.Error) : std::string("null");
    if (!info.Note.empty()) out += ", \"note\": " + JsonString(info.Note);
    if (info.AllMeshes) {
        // Each source is followed by a comma because "through INSERT" always closes the object.
        // That number is a part of the faces already counted by source, so it must not be added to
        // them.
        out += ", \"reading\": \"all\", \"faces_from\": {";
        for (int s = 0; s < kFaceSources; ++s) {
            out += JsonString(SourceName(static_cast<TFaceSource>(s)));
            out += ": " + std::to_string(info.Stats.Faces[s]) + ", ";
        }
        out += "\"through INSERT\": " + std::to_string(info.Stats.ThroughInsert) + "}";
        out += ", \"skipped\": {";
        bool first = true;
        for (const auto& [what, n] : info.Stats.Skipped) {
            if (!first) out += ", ";
            first = false;
            out += JsonString(what) + ": " + std::to_string(n);
        }
        out += "}";
    }
    if (info.DrawingColours) {
        out += ", \"layers\": [";
        for (std::size_t i = 0; i < info.Layers.size(); ++i) {
            const TLayerFaces& l = info.Layers[i];
            if (i > 0) out += ", ";
            out += "{\"name\": " + JsonString(l.Name) + ", \"faces\": " + std::to_string(l.Faces) +
                   ", \"colour\": [" + std::to_string(l.Colour.R) + ", " +
                   std::to_string(l.Colour.G) + ", " + std::to_string(l.Colour.B) +
                   "], \"on\": " + (l.On ? "true" : "false") + "}";
        }
        out += "], \"colours\": " + std::to_string(info.Colours);
    }
    out += ", ";
    out += seconds;
    out += "}";
    return out;
}

} // namespace pv
