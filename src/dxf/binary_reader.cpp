/*
 * Decodes the group codes and values of a binary DXF file from a byte window. The constructor
 * steps over the sentinel and settles the width of group codes for the whole file. ReadCode then
 * stores the code and the kind KindOfCode gives it, and the value calls choose their byte count by
 * that kind, so codes and values must be read strictly in turn. Fixed-size reads go through Take,
 * which reports a cut-off with the stored code.
 */
#include "binary_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pv {

namespace {

// The bytes of a little-endian integer of `n` bytes (at most 8), as an unsigned number.
std::uint64_t LittleEndian(const char* bytes, std::size_t n) {
    std::uint64_t value = 0;
    // Runs from the last byte to the first: 34 12 gives 0x12, then 0x1234. The unsigned cast keeps
    // bytes above 7F from spreading their sign.
    for (std::size_t i = n; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::string CutOffMessage(std::int32_t code) {
    if (code < 0) return "The binary DXF file ends inside a group code";
    std::string message = "The binary DXF file ends inside the value of group code ";
    message += std::to_string(code);
    return message;
}

} // namespace

TBinaryCutOff::TBinaryCutOff(std::int32_t code) : PvError(CutOffMessage(code)) {}

// The tests rely on ascending order; codes in the gaps, such as 80 to 89 or 100 to 109, fall
// through to Text.
TValueKind KindOfCode(std::int32_t code) {
    using K = TValueKind;
    if (code < 10) return K::Text;
    if (code < 60) return K::Real;
    if (code < 80) return K::Int16;
    if (code >= 90 && code < 100) return K::Int32;
    if (code >= 110 && code < 150) return K::Real;
    if (code >= 160 && code < 170) return K::Int64;
    if (code >= 170 && code < 180) return K::Int16;
    if (code >= 210 && code < 240) return K::Real;
    if (code >= 270 && code < 290) return K::Int16;
    if (code >= 290 && code < 300) return K::Flag;
    if (code >= 310 && code < 320) return K::Chunk;
    if (code >= 370 && code < 390) return K::Int16;
    if (code >= 400 && code < 410) return K::Int16;
    if (code >= 420 && code < 430) return K::Int32;
    if (code >= 440 && code < 460) return K::Int32;
    if (code >= 460 && code < 470) return K::Real;
    if (code == 1004) return K::Chunk;
    if (code >= 1010 && code < 1060) return K::Real;
    if (code >= 1060 && code < 1071) return K::Int16;
    if (code == 1071) return K::Int32;
    return K::Text;
}

TBinaryReader::TBinaryReader(TByteWindow&& window) : w_(std::move(window)) {
    w_.Ensure(kBinaryDxfSentinel.size() + 2);
    // A file shorter than the sentinel leaves Pos at End instead of past it.
    w_.Pos += std::min(kBinaryDxfSentinel.size(), w_.End - w_.Pos);
    // The first group code is the 0 that opens a section: two bytes 0 0, or one byte 0
    // followed by the first letter of SECTION.
    twoByteCodes_ = w_.End - w_.Pos >= 2 && w_.Data[w_.Pos] == 0 && w_.Data[w_.Pos + 1] == 0;
}

std::int32_t TBinaryReader::ReadCode() {
    // Until the code is complete, a cut-off must be reported as inside a group code, not under the
    // previous code.
    code_ = -1;
    std::int32_t code = 0;
    if (twoByteCodes_) {
        code = static_cast<std::int32_t>(LittleEndian(Take(2), 2));
    } else {
        code = static_cast<unsigned char>(*Take(1));
        // For example, FF E8 03 is code 1000.
        if (code == 255) code = static_cast<std::int32_t>(LittleEndian(Take(2), 2));
    }
    code_ = code;
    kind_ = KindOfCode(code);
    return code;
}

std::int64_t TBinaryReader::ReadInteger() {
    switch (kind_) {
    case TValueKind::Flag:
        return static_cast<unsigned char>(*Take(1));
    case TValueKind::Int16:
        // The narrowing cast restores the sign: FF FF is 65535 unsigned, -1 here.
        return static_cast<std::int16_t>(LittleEndian(Take(2), 2));
    case TValueKind::Int32:
        return static_cast<std::int32_t>(LittleEndian(Take(4), 4));
    default:
        return static_cast<std::int64_t>(LittleEndian(Take(8), 8));
    }
}

long double TBinaryReader::ReadNumber() {
    if (kind_ != TValueKind::Real) return static_cast<long double>(ReadInteger());
    const std::uint64_t bits = LittleEndian(Take(8), 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TBinaryReader::Skip() {
    switch (kind_) {
    case TValueKind::Text:
        ReadText([](std::string_view) {}, [](std::string_view) {});
        return;
    case TValueKind::Chunk:
        // The inner Take consumes the length byte first; a length of 0 then takes nothing more.
        Take(static_cast<unsigned char>(*Take(1)));
        return;
    case TValueKind::Flag:
        Take(1);
        return;
    case TValueKind::Int16:
        Take(2);
        return;
    case TValueKind::Int32:
        Take(4);
        return;
    case TValueKind::Int64:
    case TValueKind::Real:
        Take(8);
        return;
    }
}

std::size_t TBinaryReader::NumberText(char* text, std::size_t size) {
    // Seventeen significant digits identify a double exactly. The longest result has 24
    // characters, within ReadValue's 32-byte buffer.
    const int n = kind_ == TValueKind::Real
                      ? std::snprintf(text, size, "%.17g", static_cast<double>(ReadNumber()))
                      : std::snprintf(text, size, "%lld", static_cast<long long>(ReadInteger()));
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

} // namespace pv
