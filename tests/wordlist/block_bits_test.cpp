// Every classifier of a list's bytes gives the bits that reading one byte at a time gives, so
// that the reader finds the same items on every processor.
#include "wordlist/block_bits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace keldo {
namespace {

std::vector<std::pair<const char*, BlockBitsOf>> fastClassifiers() {
    std::vector<std::pair<const char*, BlockBitsOf>> found;
#if defined(__SSE2__)
    found.emplace_back("SSE2", blockBitsSse2);
#endif
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) found.emplace_back("AVX2", blockBitsAvx2);
#endif
    return found;
}

TEST(BlockBits, EveryClassifierGivesTheBitsOfEachByte) {
    // The bytes that matter, a few ordinary ones, and bytes whose sign bit is set.
    const std::string alphabet = std::string("\r\n,\"\0\x1A \ta\x7F\x80\xE9\xFF\x0D", 14);
    std::mt19937 random(64);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    constexpr std::size_t blocks = 16;
    for (int round = 0; round < 200; ++round) {
        std::string bytes(blocks * 64, 'x');
        for (char& byte : bytes) byte = alphabet[pick(random)];
        BlockBits expected[blocks], got[blocks];
        blockBitsByByte(bytes.data(), blocks, expected);
        for (const auto& [name, classify] : fastClassifiers()) {
            classify(bytes.data(), blocks, got);
            for (std::size_t block = 0; block < blocks; ++block) {
                SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round) + ", block " + std::to_string(block));
                ASSERT_EQ(got[block].ends, expected[block].ends);
                ASSERT_EQ(got[block].odd, expected[block].odd);
                ASSERT_EQ(got[block].cr, expected[block].cr);
                ASSERT_EQ(got[block].lf, expected[block].lf);
            }
        }
    }
    // The one-byte classifier itself, on one block of every kind of byte.
    std::string block(64, 'x');
    block[0] = '\r';
    block[1] = '\n';
    block[2] = ',';
    block[63] = '"';
    block[40] = '\0';
    block[41] = '\x1A';
    BlockBits bits;
    blockBitsByByte(block.data(), 1, &bits);
    EXPECT_EQ(bits.ends, 0b101u);
    EXPECT_EQ(bits.cr, 0b1u);
    EXPECT_EQ(bits.lf, 0b10u);
    EXPECT_EQ(bits.odd, (std::uint64_t{1} << 63) | (std::uint64_t{3} << 40));
}

}  // namespace
}  // namespace keldo
