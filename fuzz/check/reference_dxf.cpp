/*
 * Splits the whole text into lines, finds the ENTITIES line, then takes the lines after it in
 * pairs of group code and value. Coordinates collect in four corners, and a face is built only
 * when the next code 0 arrives. Builder joins each corner to an earlier point or adds a new one,
 * and ends the reading with TooLarge when its allowance of work is used up.
 */
#include "reference_dxf.h"

#include "reference_text.h"

#include <optional>

namespace pv::fuzz {

namespace {

class TooLarge {};

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            // CR, LF and CR LF each end one line: a, CR LF, CR, b gives the lines a, an empty one
            // and b.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

struct Builder {
    RefModel& m;
    std::size_t maxWork;
    std::size_t work = 0;

    std::size_t Corner(const RefPoint& c) {
        work += m.Points.size() + 1;
        if (work > maxWork) throw TooLarge();
        // The first point in range wins, not the nearest: with points at x = 0 and 0.015, a corner
        // at 0.008 takes the first.
        for (std::size_t i = 0; i < m.Points.size(); ++i) {
            const RefPoint& p = m.Points[i];
            const long double dx = static_cast<long double>(p.x) - c.x;
            const long double dy = static_cast<long double>(p.y) - c.y;
            const long double dz = static_cast<long double>(p.z) - c.z;
            if (dx * dx + dy * dy + dz * dz < 0.0001L) return i;
        }
        m.Points.push_back(c);
        return m.Points.size() - 1;
    }

    void Face(const RefPoint& a, const RefPoint& b, const RefPoint& c) {
        const std::size_t ia = Corner(a);
        const std::size_t ib = Corner(b);
        const std::size_t ic = Corner(c);
        m.Corners.insert(m.Corners.end(), {ia, ib, ic});
    }

    // Exactly equal last corners make one triangle. Any other face is cut between corners 1 and 3
    // and taken in reverse: a unit square as the first face adds its points in the order 3, 2, 1,
    // 0 and gives the corners 0 1 2 and 0 2 3.
    void Build(const RefPoint (&c)[4]) {
        if (c[3].x == c[2].x && c[3].y == c[2].y && c[3].z == c[2].z) {
            Face(c[2], c[1], c[0]);
        } else {
            Face(c[3], c[2], c[1]);
            Face(c[3], c[1], c[0]);
        }
    }
};

void Read(std::string_view bytes, Builder& b) {
    const std::size_t ctrlZ = bytes.find('\x1a');
    const std::string_view text = bytes.substr(0, ctrlZ);
    const std::vector<std::string_view> lines = SplitLines(text);
    // Reading past the last line gives empty lines; the text ends after the last one.
    std::size_t next = 0;
    auto line = [&]() -> std::string_view { return next < lines.size() ? lines[next++] : ""; };
    auto atEnd = [&] { return next >= lines.size(); };

    // The first ENTITIES line whose three lines before are a group code 0, SECTION and a
    // group code 2; without one, the first line reading ENTITIES. The search reads at least
    // one line.
    const auto isCode = [](std::string_view text, std::int32_t value) {
        const std::optional<std::int32_t> code = ReferenceInt(text);
        return code && *code == value;
    };
    std::optional<std::size_t> start;
    for (std::size_t i = 3; i < lines.size() && !start; ++i)
        if (lines[i] == "ENTITIES" && isCode(lines[i - 3], 0) && lines[i - 2] == "SECTION" &&
            isCode(lines[i - 1], 2))
            start = i;
    for (std::size_t i = 0; i < lines.size() && !start; ++i)
        if (lines[i] == "ENTITIES") start = i;
    if (!start) return;
    next = *start + 1;

    // Not cleared between faces: a coordinate that a face leaves out keeps its last value, even
    // one read from another kind of entity.
    RefPoint corners[4] = {};
    bool face = false;
    do {
        const std::string_view codeText = line();
        const std::string_view value = line();
        const std::optional<std::int32_t> code = ReferenceInt(codeText);
        if (!code) {
            b.m.Error = ReferenceIntMessage(codeText);
            return;
        }
        if (*code == 0) {
            // Built before ENDSEC returns, so the last face counts; a face still open when the
            // text runs out is not added.
            if (face) b.Build(corners);
            face = value == "3DFACE";
            if (value == "ENDSEC") return;
            continue;
        }
        // Code 31 gives axis 2 and corner 1, the z of the second corner; 14 gives corner 4 and is
        // skipped.
        const int axis = *code / 10 - 1, corner = *code % 10;
        if (*code < 10 || *code > 33 || corner > 3) continue;
        const RealOutcome r = ReferenceReal(value);
        if (r.Overflow) {
            b.m.Error = "Floating point overflow";
            return;
        }
        float* xyz[3] = {&corners[corner].x, &corners[corner].y, &corners[corner].z};
        *xyz[axis] = r.Value;
    } while (!atEnd());
}

} // namespace

RefModel ReferenceRead(std::string_view bytes, std::size_t maxWork) {
    RefModel m;
    Builder b{m, maxWork};
    try {
        Read(bytes, b);
    } catch (const TooLarge&) {
        m.Error = "too large";
    }
    return m;
}

} // namespace pv::fuzz
