// SHA-256 of a byte stream, for the model digest of `polyvane --info`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pv {

class Sha256 {
public:
    /// `portable` forces the plain C++ rounds even where the CPU has SHA instructions.
    explicit Sha256(bool portable = false);
    void Update(const void* data, std::size_t size);
    /// Finishes the hash and returns it as 64 lower-case hex digits.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t used_ = 0;
    std::uint64_t length_ = 0;
    bool instructions_;
};

} // namespace pv
