/*
 * Compares the converters of base/text_convert.h with the reference results and writes a line for
 * each disagreement, so an empty result means that the input passed. CheckTextConvert runs the
 * integer check and then the real check on the same bytes, both writing to one stream. Each check
 * tries the text whole, then cut into pieces for a scanner, then through ScanCode or ScanReal,
 * which may refuse a text but must agree when they give a value.
 */
#include "checks.h"
#include "reference_text.h"

#include "base/errors.h"
#include "base/text_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <sstream>
#include <vector>

namespace pv::fuzz {

namespace {

RealOutcome Convert(std::string_view text) {
    try {
        return {false, DxfTextToSingle(text)};
    } catch (const FloatOverflow&) {
        // The 0 matters: the comparison of outcomes looks at Value even on overflow, and the
        // reference also puts 0 there.
        return {true, 0};
    }
}

// The pieces in which a text is fed to a scanner; their sizes come from a generator seeded by
// the text, so a failure repeats.
std::vector<std::string_view> Pieces(std::string_view text) {
    std::uint32_t state = 2166136261u;
    for (const char c : text)
        state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        state = state * 1103515245u + 12345u;
        // Between 1 and 7 bytes, cut to what is left, so the loop always advances and a break can
        // fall inside a sign, a number or an exponent. An empty text gives no pieces at all.
        const std::size_t n = std::min<std::size_t>(text.size(), 1 + (state >> 16) % 7);
        pieces.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return pieces;
}

RealOutcome ConvertInPieces(std::string_view text) {
    RealScanner scanner;
    for (const std::string_view piece : Pieces(text))
        scanner.Feed(piece);
    try {
        return {false, scanner.Finish()};
    } catch (const FloatOverflow&) {
        return {true, 0};
    }
}

void CheckInt(std::string_view text, std::ostream& out) {
    const std::optional<std::int32_t> expected = ReferenceInt(text);
    std::int32_t value = 0;
    const bool ok = TryTextToInt(text, value);
    // The value is compared only on success; after a refusal its content does not count.
    if (ok != expected.has_value() || (ok && value != *expected))
        out << "TryTextToInt gives " << (ok ? std::to_string(value) : "false") << ", expected "
            << (expected ? std::to_string(*expected) : "false") << "\n";
    try {
        const std::int32_t got = TextToInt(text);
        if (!expected || got != *expected)
            out << "TextToInt gives " << got << ", expected "
                << (expected ? std::to_string(*expected) : "the conversion error") << "\n";
    } catch (const ConvertError& e) {
        const std::string message = MessageOf(e); // what the error box shows
        if (expected)
            out << "TextToInt throws, expected " << *expected << "\n";
        else if (message != ReferenceIntMessage(text))
            out << "TextToInt message '" << Escaped(message) << "', expected '"
                << Escaped(ReferenceIntMessage(text)) << "'\n";
    } catch (const std::exception& e) {
        out << "TextToInt throws something else: " << Escaped(e.what()) << "\n";
    }
    IntScanner scanner;
    for (const std::string_view piece : Pieces(text))
        scanner.Feed(piece);
    if (scanner.Valid() != expected.has_value() || (expected && scanner.Value() != *expected))
        out << "IntScanner fed in pieces gives "
            << (scanner.Valid() ? std::to_string(scanner.Value()) : "no integer") << "\n";
    // A refused text must come back byte for byte, although the scanner saw it only in pieces.
    if (!expected && scanner.Quoted() != text)
        out << "IntScanner quotes '" << Escaped(scanner.Quoted()) << "'\n";
    std::int32_t fast = 0;
    // A false return is no error here; only a wrong value, or a value for a text that is no
    // integer, is reported.
    if (ScanCode(text, fast) && (!expected || fast != *expected))
        out << "ScanCode gives " << fast << ", expected "
            << (expected ? std::to_string(*expected) : "no integer") << "\n";
}

void CheckReal(std::string_view text, std::ostream& out) {
    const RealOutcome expected = ReferenceReal(text);
    const RealOutcome whole = Convert(text);
    if (!(whole == expected))
        out << "DxfTextToSingle gives " << Show(whole) << ", expected " << Show(expected)
            << " (valid prefix '" << Escaped(LongestNumberPrefix(text)) << "')\n";
    const RealOutcome pieces = ConvertInPieces(text);
    // Compared with the whole-text result rather than the reference, so a line here means that
    // cutting the text changed the outcome.
    if (!(pieces == whole))
        out << "RealScanner fed in pieces gives " << Show(pieces) << ", whole text " << Show(whole)
            << "\n";
    float fast = 0;
    // The comparison is by bits, so 0 against -0 is reported. A value given for a text that
    // overflows is reported too.
    if (ScanReal(text, fast) && !(RealOutcome{false, fast} == whole))
        out << "ScanReal gives " << Show(RealOutcome{false, fast}) << ", whole text " << Show(whole)
            << "\n";
}

} // namespace

// Escapes the backslash as well, so a printed "\x0a" can only stand for the byte 0x0A. The limit
// max counts input bytes, not the characters written, and a longer input ends with its full size.
std::string Escaped(std::string_view bytes, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        // Without the unsigned type a byte such as 0x80 could print as a negative int, with more
        // digits than buf holds.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (bytes.size() > max) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

std::string CheckTextConvert(std::string_view bytes) {
    std::ostringstream out;
    CheckInt(bytes, out);
    CheckReal(bytes, out);
    return out.str();
}

} // namespace pv::fuzz
