/*
 * Wraps nettle's SHA-256 context: Update may be called repeatedly, and HexDigest turns the result
 * into text.
 */
#include "sha256.h"

#include <cstdint>

namespace pv {

Sha256::Sha256() {
    sha256_init(&context_);
}

void Sha256::Update(const void* data, std::size_t size) {
    sha256_update(&context_, size, static_cast<const std::uint8_t*>(data));
}

std::string Sha256::HexDigest() {
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    // sha256_digest also resets the context for the next hash.
    sha256_digest(&context_, sizeof digest, digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof digest);
    for (const std::uint8_t byte : digest) {
        // High half first: 0xA7 gives "a7".
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

} // namespace pv
