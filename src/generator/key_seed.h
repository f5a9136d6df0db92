// Seeding from a text instead of the clock (--key): the same text gives the same aliases on every
// machine and in every later version, so the rule below is fixed for good. A later rule takes a
// new prefix.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/random_source.h"

namespace keldo {

// Hashed before the key's bytes: "keldo-key-v1" and a 0 byte.
inline constexpr std::string_view keyPrefix{"keldo-key-v1\0", 13};

// The state a key seeds: SHA-256 of keyPrefix and the key's bytes as given, its first three bytes
// read as a big-endian 24-bit number, bit 0 cleared. So it is one of the 2^23 even states, on the
// orbit that the attempts of every run walk (see reachablePairs).
std::uint32_t keyState(std::string_view key);

void seedFromKey(RandomSource& random, std::string_view key);

}  // namespace keldo
