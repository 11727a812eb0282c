// SHA-256 of a byte stream, for the model digest of `polyvane --info` (nettle's sha256).
#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <string>

namespace pv {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    /// Finishes the hash and returns it as 64 lower-case hex digits; the object then starts
    /// a new hash.
    std::string HexDigest();

private:
    sha256_ctx context_{};
};

} // namespace pv
