// The key decoder fed any bytes, whole and in random pieces, with and without silences between
// them. In pieces it gives the same keys as whole; with silences it may read a sequence as the
// keys it was cut into, but it never gives an Esc or a command letter that no byte of the input
// was; every key text is a well-formed one.
//
// Input: one byte of flags (bit 0: the terminal sends UTF-8), four bytes that seed the cutting,
// then the bytes typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace keldo {
namespace {

using Keys = std::vector<std::string>;

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void takeKeys(KeyDecoder& decoder, Keys& keys) {
    for (std::string key = decoder.takeKey(); !key.empty(); key = decoder.takeKey()) {
        // One character 1-255, or a zero byte and a scan code.
        require(key.size() == 1 ? key[0] != '\0' : key.size() == 2 && key[0] == '\0' && key[1] != '\0',
                "a key text that is none");
        keys.push_back(std::move(key));
    }
}

// Feeds `bytes` in random pieces; between two pieces a silence comes at the odds of `silences`
// in 4 (never when 0); then the silence that ends the input.
Keys decode(std::string_view bytes, bool utf8, std::minstd_rand& random, int silences) {
    KeyDecoder decoder(utf8);
    Keys keys;
    std::uniform_int_distribution<std::size_t> pieceLength(1, 300);
    std::uniform_int_distribution<int> odds(0, 3);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = std::min(pieceLength(random), bytes.size() - at);
        decoder.feed(bytes.substr(at, length));
        at += length;
        takeKeys(decoder, keys);
        if (odds(random) < silences) {
            decoder.silence();
            require(!decoder.waitingForMore(), "bytes still wait after a silence");
            takeKeys(decoder, keys);
        }
    }
    decoder.silence();
    require(!decoder.waitingForMore(), "bytes still wait after the last silence");
    takeKeys(decoder, keys);
    return keys;
}

// No key is an Esc or a command letter (A-P, Z in either case) more often than its byte was typed.
void requireNothingInvented(std::string_view bytes, const Keys& keys) {
    const std::string commands = "\x1b" "ABCDEFGHIJKLMNOPZabcdefghijklmnopz";
    for (char command : commands) {
        const auto typed = std::count(bytes.begin(), bytes.end(), command);
        const auto given = std::count(keys.begin(), keys.end(), std::string(1, command));
        require(given <= typed, command == '\x1b' ? "an invented Esc" : "an invented command letter");
    }
}

}  // namespace
}  // namespace keldo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keldo;
    if (size < 5) return 0;
    const bool utf8 = (data[0] & 1) != 0;
    const std::uint32_t seed = data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 5), size - 5);
    std::minstd_rand random(seed);

    KeyDecoder whole(utf8);
    whole.feed(bytes);
    whole.silence();
    Keys wholeKeys;
    takeKeys(whole, wholeKeys);
    requireNothingInvented(bytes, wholeKeys);

    require(decode(bytes, utf8, random, 0) == wholeKeys, "in pieces the keys differ from whole");
    for (int silences = 1; silences <= 3; ++silences) requireNothingInvented(bytes, decode(bytes, utf8, random, silences));
    return 0;
}
