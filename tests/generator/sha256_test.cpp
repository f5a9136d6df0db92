// SHA-256 against the examples of FIPS 180-4 (and the long message of its test vectors), and the
// seeding of --key and the list fingerprint that stand on it.
#include <gtest/gtest.h>

#include <string>

#include "generator/key_seed.h"
#include "generator/list_figures.h"
#include "generator/sha256.h"
#include "wordlist/word_list.h"

namespace keldo {
namespace {

TEST(Sha256, GivesTheDigestsOfTheStandardsExamples) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding takes a block of its own.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // 55 and 64 bytes: the last length that fits the block, and a whole block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
    };
    for (const Case& c : cases) EXPECT_EQ(hexDigits(sha256(c.message)), c.digest) << c.message.size() << " bytes";
}

TEST(Sha256, TakesAMessageInAnyPieces) {
    const std::string message(200, 'x');
    const std::string whole = hexDigits(sha256(message));
    for (std::size_t cut : {1u, 55u, 63u, 64u, 65u, 199u}) {
        Sha256 hasher;
        hasher.add(std::string_view(message).substr(0, cut));
        hasher.add(std::string_view(message).substr(cut));
        EXPECT_EQ(hexDigits(hasher.digest()), whole) << cut;
    }
}

TEST(KeySeed, IsTheHashOfThePrefixAndTheKeyToAnEvenState) {
    for (const char* key : {"alpha", "my project", "Zo\xc3\xab", "x"}) {
        const Sha256Digest digest = sha256(std::string("keldo-key-v1", 12) + '\0' + key);
        const std::uint32_t expected = (std::uint32_t{digest[0]} << 16 | std::uint32_t{digest[1]} << 8 | digest[2]) & 0xFFFFFE;
        EXPECT_EQ(keyState(key), expected) << key;
        RandomSource random;
        seedFromKey(random, key);
        EXPECT_EQ(random.state(), expected);
        EXPECT_EQ(random.state() % 2, 0u);
    }
    EXPECT_NE(keyState("alpha"), keyState("Alpha"));
}

TEST(ListFingerprint, HashesTheWordsAsHeldWithTheirLengths) {
    const WordList list = WordList::fromWords({"ab", "c*"});
    Sha256 hasher;
    hasher.add(std::string_view("keldo-list-v1\0\0\0\0\0\2ab\0\0\0\2c*", 14 + 1 + 6 + 6));
    EXPECT_EQ(listFingerprint(list), hexDigits(hasher.digest(), 16));
    // Where one word ends is part of it, and so is the encoding the words are held in.
    EXPECT_NE(listFingerprint(WordList::fromWords({"a", "bc*"})), listFingerprint(list));
    EXPECT_NE(listFingerprint(WordList::fromWords({"\xef\xbb\xbf" "ab", "c*"})),
              listFingerprint(WordList::fromWords({"\xef\xbb\xbf" "ab\x82", "c*"})));
    EXPECT_EQ(listFingerprint(list).size(), 16u);
}

}  // namespace
}  // namespace keldo
