// Hostile inputs fed to the DXF reader through a source that makes the bytes as they are read.
// Each case runs in a process of its own and states what the reading must give, how many bytes
// it may take and how much memory it may use on the way; a reader that holds a whole line,
// reads past the end of the entities section or searches points quadratically exceeds them.
#include "dxf_text.h"
#include "isolated_run.h"
#include "made_source.h"
#include "read_outcome.h"

#include "check/reference_dxf.h"

#include "dxf/binary_reader.h"
#include "mesh/dxf_load.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::CornerTexts;
using test::Face;
using test::Head;
using test::Lines;
using test::MadeSource;
using test::ReadOutcome;
using test::Tail;
using namespace std::string_literals;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;
constexpr std::uint64_t kChunk = kMiB; // the reader asks its source for 1 MiB at a time
constexpr std::uint64_t kAll = MadeSource::kForever;

const std::string kOverflow = "Floating point overflow";
const std::string kNotInteger = "' is not a valid integer value";
const std::string kSquareShape = "(0 1 0)(1 1 0)(1 0 0)(0 1 0)(1 0 0)(0 0 0)";

/// What a case must give. An error is the exact message, or, with `ErrorHead` set, a
/// message that starts with `ErrorHead` and ends with `Error`.
struct Expected {
    std::string Error;
    std::uint64_t Faces = 0;
    std::uint64_t Points = 0;
    std::string Shape;        ///< corners of the first four faces; "" to leave them unchecked
    std::string PrepareError; ///< of ComputeNormals and CentreOnOrigin after a clean reading
    std::string ErrorHead;
    std::uint64_t Digest = 0; ///< of the whole mesh; 0 to leave it unchecked

    Expected AndPrepareFails(std::string error) const {
        Expected x = *this;
        x.PrepareError = std::move(error);
        return x;
    }
};

/// Nothing is read and nothing fails.
Expected Empty() {
    return {};
}
/// A clean reading of `faces` and `points`; `shape` the corners of the first four faces.
Expected Reads(std::uint64_t faces, std::uint64_t points, std::string shape = "") {
    Expected x;
    x.Faces = faces;
    x.Points = points;
    x.Shape = std::move(shape);
    return x;
}
/// A clean reading of exactly the mesh that `digest` stands for.
Expected ReadsMesh(std::uint64_t faces, std::uint64_t points, std::uint64_t digest) {
    Expected x = Reads(faces, points);
    x.Digest = digest;
    return x;
}
/// The error `message`, after the faces and points given.
Expected Fails(std::string message, std::uint64_t faces = 0, std::uint64_t points = 0,
               std::string shape = "") {
    Expected x = Reads(faces, points, std::move(shape));
    x.Error = std::move(message);
    return x;
}
/// An error whose message starts with `head` and ends with `tail`.
Expected FailsQuoting(std::string head, std::string tail) {
    Expected x = Fails(std::move(tail));
    x.ErrorHead = std::move(head);
    return x;
}

struct SourceCase {
    std::string Name;
    std::function<void(MadeSource&)> Make;
    Expected Expect;
    std::uint64_t MaxBytesRead; ///< kAll: the whole source may be read (it must end)
    long MaxPeakMiB;            ///< peak memory of the reading process above its start
    int GuardSeconds = 120;     ///< hang guard only
    bool AllMeshes = false;     ///< read all mesh entities, not the 3DFACEs
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Sanitizers keep freed blocks in quarantine and add shadow memory: a looser memory bound.
constexpr long kSanitizerSlackMiB = kSanitized ? 256 : 0;
// A line far longer than any buffer. A quarter of it under the sanitizers, whose byte loops
// run many times slower; the bound on memory still tells a reader that holds the line.
constexpr std::uint64_t kGiant = kSanitized ? kGiB / 4 : kGiB;
// Faces on one point: a million, or a quarter of that under the sanitizers.
constexpr std::uint64_t kManyFaces = kSanitized ? 250000 : 1000000;

void RunCase(const SourceCase& c) {
    SCOPED_TRACE(c.Name);
    const test::Isolated run = test::RunIsolated(
        [&] {
            MadeSource source;
            c.Make(source);
            TDxfReadOptions options;
            options.AllMeshes = c.AllMeshes;
            return test::ReadAndPrepare([&](Tentity& e) { ReadDxf(e, source, options); },
                                        [&] { return source.BytesRead(); })
                .Encode();
        },
        c.GuardSeconds);
    ASSERT_TRUE(run.Finished) << run.Failure;
    const ReadOutcome got = ReadOutcome::Decode(run.Output);
    const Expected& x = c.Expect;

    if (x.ErrorHead.empty()) {
        EXPECT_EQ(got.Error, x.Error);
        EXPECT_EQ(got.ErrorLength, x.Error.size());
    } else {
        EXPECT_EQ(got.Error.substr(0, x.ErrorHead.size()), x.ErrorHead);
        EXPECT_TRUE(got.ErrorTail.size() >= x.Error.size() &&
                    got.ErrorTail.compare(got.ErrorTail.size() - x.Error.size(), x.Error.size(),
                                          x.Error) == 0)
            << "the message shown ends in '" << got.ErrorTail << "'";
    }
    EXPECT_EQ(got.Faces, x.Faces);
    EXPECT_EQ(got.Points, x.Points);
    if (!x.Shape.empty()) {
        EXPECT_EQ(got.Shape, x.Shape);
    }
    if (x.Digest != 0) {
        EXPECT_EQ(got.Digest, x.Digest) << "points or corners differ";
    }
    EXPECT_EQ(got.PrepareError, x.PrepareError);
    if (c.MaxBytesRead != kAll) {
        EXPECT_LE(got.BytesRead, c.MaxBytesRead) << "read too far";
    }
    EXPECT_LE(run.PeakKiB, (c.MaxPeakMiB + kSanitizerSlackMiB) * 1024) << "peak memory in KiB";
}

std::string Utf16(std::string_view text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : text) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

/// The first line of the random bytes of `seed` (up to CR or LF, Ctrl-Z replaced).
std::string FirstRandomLine(std::uint32_t seed) {
    MadeSource s;
    s.Random(4096, seed, true);
    std::string bytes(4096, '\0');
    s.Read(bytes.data(), bytes.size());
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

const CornerTexts kPoint = {
    {{"0.5", "0.5", "0.5"}, {"0.5", "0.5", "0.5"}, {"0.5", "0.5", "0.5"}, {"0.5", "0.5", "0.5"}}};

TEST(HostileSources, NotDxfText) {
    const std::string randomLine = FirstRandomLine(9);
    ASSERT_EQ(randomLine.find('\0'), std::string::npos) << "pick a seed without a NUL here";
    const std::vector<SourceCase> cases = {
        {"binary DXF: the Ctrl-Z after the sentinel ends the text",
         [](MadeSource& s) {
             s.Text("AutoCAD Binary DXF\r\n\x1a\0"s)
                 .Text("\0\0SECTION\0\x02\0ENTITIES\0"s)
                 .Random(8 * kMiB, 1, false);
         },
         Empty(), kChunk, 16},
        {"random bytes: the first Ctrl-Z ends the text",
         [](MadeSource& s) { s.Random(64 * kMiB, 2, false); }, Empty(), kChunk, 16},
        {"random bytes without Ctrl-Z: read to the end, no ENTITIES line",
         [](MadeSource& s) { s.Random(64 * kMiB, 3, true); }, Empty(), kAll, 16},
        {"random bytes after a bare ENTITIES: read to the end in search of a section named "
         "ENTITIES, then the first line after it is no group code",
         [](MadeSource& s) { s.Text("ENTITIES\r\n").Random(64 * kMiB, 9, true); },
         Fails("'" + randomLine + kNotInteger), kAll, 16},
        {"UTF-16 little-endian: no line reads ENTITIES",
         [](MadeSource& s) { s.Text(Utf16(test::SquareFile(), false)); }, Empty(), kAll, 16},
        {"UTF-16 big-endian: no line reads ENTITIES",
         [](MadeSource& s) { s.Text(Utf16(test::SquareFile(), true)); }, Empty(), kAll, 16},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

TEST(HostileSources, GiantLines) {
    const std::vector<SourceCase> cases = {
        {"a giant line without a line end", [](MadeSource& s) { s.Repeat("x", kGiant); }, Empty(),
         kAll, 16, 600},
        {"a giant corner value overflows",
         [](MadeSource& s) {
             s.Text(Head() + Lines({"0", "3DFACE", "10"}) + "1")
                 .Repeat("0", kGiant)
                 .Text(Lines({"", "0", "ENDSEC"}));
         },
         Fails(kOverflow), kAll, 16, 600},
        {"a giant entity name",
         [](MadeSource& s) {
             s.Text(Head() + Lines({"0"})).Repeat("3DFACE", kGiant / 6).Text("\r\n" + Tail());
         },
         Empty(), kAll, 16, 600},
        // The message quotes the line; it must not hold the whole line to do so.
        {"a giant group-code line",
         [](MadeSource& s) {
             s.Text(Head()).Repeat("7", kGiant).Text(Lines({"", "1"}) + Tail());
         },
         FailsQuoting("'7777", "7777" + kNotInteger), kAll, 16, 600},
        {"a group code behind a giant run of spaces",
         [](MadeSource& s) {
             s.Text(Head() + Face(test::kSquare)).Repeat(" ", kGiant).Text(Lines({"0", "ENDSEC"}));
         },
         Reads(2, 4, kSquareShape), kAll, 16, 600},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

TEST(HostileSources, OddBytesAndLineEnds) {
    const CornerTexts nulValues = {{{"0\0009"s, "\0"s, "0"},
                                    {"1\0"s, "0", "0\0001"s},
                                    {"1", "1\0005"s, "0"},
                                    {"0", "1", "\0"s}}};
    const std::string nulCode = {'1', '\0', '0'};
    std::string nulName = Face(test::kSquare);
    nulName.replace(nulName.find("3DFACE"), 6, "3DFACE\0"s);
    const std::vector<SourceCase> cases = {
        {"a million empty CR LF lines before the file",
         [](MadeSource& s) { s.Repeat("\r\n", 1000000).Text(test::SquareFile()); },
         Reads(2, 4, kSquareShape), kAll, 16},
        {"a million empty LF lines before the file",
         [](MadeSource& s) { s.Repeat("\n", 1000000).Text(test::SquareFile("\n")); },
         Reads(2, 4, kSquareShape), kAll, 16},
        {"a million empty CR lines before the file",
         [](MadeSource& s) { s.Repeat("\r", 1000000).Text(test::SquareFile("\r")); },
         Reads(2, 4, kSquareShape), kAll, 16},
        {"NUL bytes inside corner values end the number",
         [&](MadeSource& s) { s.Text(Head() + Face(nulValues) + Tail()); },
         Reads(2, 4, kSquareShape), kAll, 16},
        {"a NUL after ENTITIES: no ENTITIES line",
         [](MadeSource& s) {
             s.Text(Lines({"0", "SECTION", "2", "ENTITIES\0"s}) + Face(test::kSquare) + Tail());
         },
         Empty(), kAll, 16},
        {"a NUL after 3DFACE: another entity type",
         [&](MadeSource& s) { s.Text(Head() + nulName + Tail()); }, Empty(), kAll, 16},
        // The text of the line, NUL included, is quoted; the message must still be whole.
        {"a NUL inside a group code",
         [&](MadeSource& s) {
             s.Text(Head() + Lines({nulCode, "5"}) + Tail());
         },
         Fails("'" + nulCode + kNotInteger), kChunk, 16},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

TEST(HostileSources, CutOffAndEndless) {
    const CornerTexts right = {
        {{"1", "0", "0"}, {"2", "0", "0"}, {"2", "1", "0"}, {"1", "1", "0"}}};
    const std::string second = Face(right);
    const std::string afterCode = second.substr(0, second.find("20\r\n") + 4);
    const std::string insideValue = second.substr(0, second.find("21\r\n") - 2);
    const std::string firstOnly = Face(test::kSquare);
    const std::string sectionEnd = Head() + Face(test::kSquare) + Lines({"0", "ENDSEC"});
    const std::vector<SourceCase> cases = {
        {"cut after a group code inside the second 3DFACE: the first is built",
         [&](MadeSource& s) { s.Text(Head() + firstOnly + afterCode); }, Reads(2, 4, kSquareShape),
         kAll, 16},
        {"cut inside a value of the second 3DFACE: the first is built",
         [&](MadeSource& s) { s.Text(Head() + firstOnly + insideValue); },
         Reads(2, 4, kSquareShape), kAll, 16},
        {"cut inside the only 3DFACE: nothing is built",
         [&](MadeSource& s) { s.Text(Head() + firstOnly.substr(0, firstOnly.size() / 2)); },
         Empty(), kAll, 16},
        {"cut right after ENTITIES: an empty group code", [](MadeSource& s) { s.Text(Head()); },
         Fails("'" + kNotInteger), kAll, 16},
        {"an endless stream after the entities section is not read",
         [&](MadeSource& s) { s.Text(sectionEnd).Repeat("999\r\nnoise\r\n", kAll); },
         Reads(2, 4, kSquareShape), sectionEnd.size() + kChunk, 16, 60},
        {"an endless stream of 3DFACEs after the entities section is not read",
         [&](MadeSource& s) { s.Text(sectionEnd).Repeat(Face(kPoint), kAll); },
         Reads(2, 4, kSquareShape), sectionEnd.size() + kChunk, 16, 60},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

TEST(HostileSources, ExtremeCoordinates) {
    const CornerTexts notNumbers = {
        {{"NaN", "inf", "-inf"}, {"1", "0", "0"}, {"1", "1", "0"}, {"1", "1", "0"}}};
    const CornerTexts tooLarge = {
        {{"1e39", "0", "0"}, {"1", "0", "0"}, {"1", "1", "0"}, {"1", "1", "0"}}};
    const CornerTexts rangeEdge = {
        {{"-3.4e38", "0", "0"}, {"3.4e38", "0", "0"}, {"0", "3.4e38", "0"}, {"0", "3.4e38", "0"}}};
    const CornerTexts tiny = {
        {{"1e-50", "-1e-50", "1e-45"}, {"1", "0", "0"}, {"1", "1", "0"}, {"1", "1", "0"}}};
    const std::vector<SourceCase> cases = {
        {"NaN, inf and -inf are no numbers: they read as 0",
         [&](MadeSource& s) { s.Text(Head() + Face(notNumbers) + Tail()); },
         Reads(1, 3, "(1 1 0)(1 0 0)(0 0 0)"), kAll, 16},
        {"1e39 overflows; the faces before it stay",
         [&](MadeSource& s) { s.Text(Head() + Face(test::kSquare) + Face(tooLarge) + Tail()); },
         Fails(kOverflow, 2, 4, kSquareShape), kAll, 16},
        {"corners at the edge of float range: the normal overflows",
         [&](MadeSource& s) { s.Text(Head() + Face(rangeEdge) + Tail()); },
         Reads(1, 3, "(0 3.39999995e+38 0)(3.39999995e+38 0 0)(-3.39999995e+38 0 0)")
             .AndPrepareFails(kOverflow),
         kAll, 16},
        {"values below float range become 0 or a subnormal",
         [&](MadeSource& s) { s.Text(Head() + Face(tiny) + Tail()); },
         Reads(1, 3, "(1 1 0)(1 0 0)(0 -0 1.40129846e-45)"), kAll, 16},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

/// A square lattice of n x n corners `step` apart from (x0, y0), written as 3DFACE quads.
std::string Lattice(int n, long long x0, long long y0) {
    // Positions in hundredths, written as exact decimal texts ("1000.37").
    auto text = [](long long hundredths) {
        const long long whole = hundredths / 100, part = hundredths % 100;
        return std::to_string(whole) + "." + (part < 10 ? "0" : "") + std::to_string(part);
    };
    std::string out;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            const std::string xa = text(x0 + i), xb = text(x0 + i + 1);
            const std::string ya = text(y0 + j), yb = text(y0 + j + 1);
            out += Face({{{xa, ya, "0"}, {xb, ya, "0"}, {xb, yb, "0"}, {xa, yb, "0"}}});
        }
    return out;
}

test::ReadOutcome Literal(const std::string& text) {
    const fuzz::RefModel m = fuzz::ReferenceRead(text, SIZE_MAX);
    ReadOutcome o;
    o.Faces = m.Faces();
    o.Points = m.Points.size();
    std::vector<float> xyz;
    for (const fuzz::RefPoint& p : m.Points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    o.Digest = test::MeshDigest(xyz.data(), m.Points.size(), m.Corners.data(), m.Corners.size());
    return o;
}

TEST(HostileSources, ManyCornersOnFewPoints) {
    // Corners 0.01 apart: whether neighbours share a point turns on the float rounding of
    // each text, so the expected mesh comes from a scan of every point in list order.
    const std::string nearZero = Head() + Lattice(40, 0, 0) + Tail();
    const std::string nearThousand = Head() + Lattice(40, 100000, -100000) + Tail();
    const ReadOutcome zero = Literal(nearZero);
    const ReadOutcome thousand = Literal(nearThousand);
    const std::vector<SourceCase> cases = {
        {"a million 3DFACEs on one point",
         [](MadeSource& s) { s.Text(Head()).Repeat(Face(kPoint), kManyFaces).Text(Tail()); },
         Reads(kManyFaces, 1), kAll, 300, 600},
        {"a lattice of corners 0.01 apart near 0", [&](MadeSource& s) { s.Text(nearZero); },
         ReadsMesh(zero.Faces, zero.Points, zero.Digest), kAll, 16},
        {"a lattice of corners 0.01 apart near (1000, -1000)",
         [&](MadeSource& s) { s.Text(nearThousand); },
         ReadsMesh(thousand.Faces, thousand.Points, thousand.Digest), kAll, 16},
    };
    for (const SourceCase& c : cases)
        RunCase(c);
}

TEST(HostileSources, WorkAndCountsOfTheAllMeshReading) {
    // A block of one polyface of 100,000 vertices and no face, placed 3162 x 3162 times:
    // 10^12 vertices to transform, refused before the first.
    std::string placed =
        Lines({"0",  "SECTION", "2",  "BLOCKS", "0", "BLOCK",    "2",  "V", "10", "0",
               "20", "0",       "30", "0",      "0", "POLYLINE", "66", "1", "70", "64"});
    for (int i = 0; i < 100000; ++i)
        placed +=
            Lines({"0", "VERTEX", "10", std::to_string(i), "20", "0", "30", "0", "70", "192"});
    placed += Lines({"0",  "SEQEND",   "0",  "ENDBLK", "0",  "ENDSEC", "0",  "SECTION",
                     "2",  "ENTITIES", "0",  "INSERT", "2",  "V",      "70", "3162",
                     "71", "3162",     "44", "1",      "45", "1"}) +
              Tail();
    // Half a million entities, each of a type of its own.
    std::string kinds = Head();
    for (int i = 0; i < 500000; ++i)
        kinds += Lines({"0", "K" + std::to_string(i)});
    kinds += Tail();
    std::vector<SourceCase> cases = {
        {"a block of 100,000 vertices placed 3162 x 3162 times",
         [&](MadeSource& s) { s.Text(placed); },
         Fails("The blocks place more than 500,000,000 vertices; the reading stops here"), kAll,
         32},
        {"half a million kinds of entity are counted under 65 names",
         [&](MadeSource& s) { s.Text(kinds); }, Empty(), kAll, 24},
    };
    for (SourceCase& c : cases) {
        c.AllMeshes = true;
        RunCase(c);
    }
}

TEST(HostileSources, BinaryFiles) {
    const auto code = [](int c) {
        return std::string{static_cast<char>(c), static_cast<char>(c >> 8)};
    };
    const auto real = [&](int c, double v) {
        std::string bytes = code(c);
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v); // little-endian, as the file
        return bytes;
    };
    const std::string head = std::string(kBinaryDxfSentinel) + code(0) + "SECTION"s + '\0' +
                             code(2) + "ENTITIES"s + '\0' + code(0);
    const std::string face = code(0) + "3DFACE"s + '\0' + real(10, 0) + real(20, 0) + real(30, 0) +
                             real(11, 1) + real(21, 0) + real(31, 0) + real(12, 1) + real(22, 1) +
                             real(32, 0) + code(0) + "ENDSEC"s + '\0';
    std::vector<SourceCase> cases = {
        {"a value of a gigabyte without its zero byte",
         [&](MadeSource& s) { s.Text(head).Repeat("x", kGiant); },
         Fails("The binary DXF file ends inside the value of group code 0"), kAll, 16, 600},
        {"a value of a gigabyte, then its zero byte and a 3DFACE",
         [&](MadeSource& s) { s.Text(head).Repeat("x", kGiant).Text('\0' + face); },
         Reads(1, 3, "(1 1 0)(1 0 0)(0 0 0)"), kAll, 16, 600},
    };
    for (SourceCase& c : cases) {
        c.AllMeshes = true;
        RunCase(c);
    }
}

// Every prefix of a file: no crash, no error but the one of an empty group code, and the
// faces only ever grow with the length.
TEST(HostileSources, EveryCutOfAFile) {
    const CornerTexts right = {
        {{"1", "0", "0"}, {"2", "0", "0"}, {"2", "1", "0"}, {"1", "1", "0"}}};
    const std::string file = Head() + Face(test::kSquare) + Face(right) + Tail();
    std::size_t lastFaces = 0;
    for (std::size_t n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        const std::string cut = file.substr(0, n);
        Tentity e;
        std::string error;
        try {
            ReadDxfString(e, cut);
        } catch (const std::exception& x) {
            error = x.what();
        }
        const bool endsAtEntities = cut.ends_with("ENTITIES") || cut.ends_with("ENTITIES\r") ||
                                    cut.ends_with("ENTITIES\r\n");
        EXPECT_EQ(error, endsAtEntities ? "'" + kNotInteger : "");
        EXPECT_GE(e.Faces.size(), lastFaces);
        EXPECT_LE(e.Faces.size(), 4u);
        lastFaces = e.Faces.size();
    }
    EXPECT_EQ(lastFaces, 4u);
}

} // namespace
} // namespace pv
