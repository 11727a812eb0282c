// Binary DXF for the reader tests: a writer of group codes and values, and the binary form of
// a text snippet.
#pragma once

#include "dxf/binary_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace pv::test {

class TBinaryWriter {
public:
    /// Starts with the sentinel; group codes take two bytes, or one with `oneByteCodes`.
    explicit TBinaryWriter(bool oneByteCodes = false)
        : Bytes(kBinaryDxfSentinel), oneByte_(oneByteCodes) {}

    TBinaryWriter& Code(int code) {
        if (!oneByte_) return Little(static_cast<std::uint64_t>(code), 2);
        if (code < 255) return Little(static_cast<std::uint64_t>(code), 1);
        Bytes += '\xFF';
        return Little(static_cast<std::uint64_t>(code), 2);
    }
    /// A pair, the value written in the form its group code calls for, from its text: a
    /// real by strtod, an integer by strtoll, a chunk from hexadecimal digits.
    TBinaryWriter& Pair(int code, const std::string& value) {
        Code(code);
        switch (KindOfCode(code)) {
        case TValueKind::Text:
            Bytes += value;
            Bytes += '\0';
            return *this;
        case TValueKind::Real:
            return Real(std::strtod(value.c_str(), nullptr));
        case TValueKind::Flag:
            return Little(static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 1);
        case TValueKind::Int16:
            return Little(static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 2);
        case TValueKind::Int32:
            return Little(static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 4);
        case TValueKind::Int64:
            return Little(static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 8);
        case TValueKind::Chunk:
            Bytes += static_cast<char>(value.size() / 2);
            for (std::size_t i = 0; i + 1 < value.size(); i += 2)
                Bytes += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
            return *this;
        }
        return *this;
    }
    TBinaryWriter& Real(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Little(bits, 8);
    }
    TBinaryWriter& Little(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            Bytes += static_cast<char>(value >> (8 * i) & 0xFF);
        return *this;
    }
    TBinaryWriter& Raw(std::string_view bytes) {
        Bytes += bytes;
        return *this;
    }
    /// The pairs of a text: lines ending in CR LF, a group code and then its value.
    TBinaryWriter& Text(std::string_view text) {
        while (!text.empty()) {
            const std::size_t codeEnd = text.find("\r\n");
            const std::size_t valueEnd = text.find("\r\n", codeEnd + 2);
            Pair(std::stoi(std::string(text.substr(0, codeEnd))),
                 std::string(text.substr(codeEnd + 2, valueEnd - codeEnd - 2)));
            text.remove_prefix(valueEnd + 2);
        }
        return *this;
    }

    std::string Bytes;

private:
    bool oneByte_;
};

/// The binary form of a text snippet.
inline std::string BinaryDxf(std::string_view text, bool oneByteCodes = false) {
    return TBinaryWriter(oneByteCodes).Text(text).Bytes;
}

} // namespace pv::test
