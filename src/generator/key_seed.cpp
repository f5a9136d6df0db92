/*
 * Hashes a key text into a start state for RandomSource, set whole rather than folded in by
 * reseed().
 */
#include "generator/key_seed.h"

#include "generator/sha256.h"

namespace keldo {

std::uint32_t keyState(std::string_view key) {
    Sha256 hasher;
    hasher.add(keyPrefix);
    hasher.add(key);
    const Sha256Digest digest = hasher.digest();
    // Digest bytes 12h, 34h, 57h give 123457h, then 123456h once masked.
    const std::uint32_t state = std::uint32_t{digest[0]} << 16 | std::uint32_t{digest[1]} << 8 | digest[2];
    return state & 0xFFFFFEu;
}

void seedFromKey(RandomSource& random, std::string_view key) { random.setState(keyState(key)); }

}  // namespace keldo
