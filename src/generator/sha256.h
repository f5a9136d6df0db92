// SHA-256 (FIPS 180-4), for what must come out the same on every machine and in every later
// version: the generator's state for a --key, and the fingerprint of a word list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keldo {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The hash of a message given in pieces, one after another: add() them, then digest().
class Sha256 {
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest of everything added; the hasher is spent after it.
    Sha256Digest digest();

private:
    void compressBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockUsed_ = 0;
    std::uint64_t totalBytes_ = 0;
};

Sha256Digest sha256(std::string_view bytes);

// The digest's first `digits` hexadecimal digits, in lower case.
std::string hexDigits(const Sha256Digest& digest, std::size_t digits = 64);

}  // namespace keldo
