/*
 * Maps single characters to their other case or to ASCII text, without locale or changing state.
 * ASCII input is answered directly; anything else is looked up by binary search in the included
 * tables, as a run of evenly spaced characters for case and as an exact row for folds. A character
 * without a case mapping comes back unchanged, one without a fold as nullopt.
 */
#include "naming/letters.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace keldo {

namespace {

// The characters first, first + stride, ... (count of them), each mapped to itself plus delta.
struct CaseRun {
    char32_t first;
    std::uint16_t count;
    std::uint8_t stride;
    std::int32_t delta;
};

// Rows must ascend by `from` for the search. `text` holds at most three letters and the NUL that
// ends it.
struct AsciiFold {
    char32_t from;
    char text[4];
};

#include "naming/letter_tables.inc"

template <typename Row, std::size_t n>
const Row* rowOf(const Row (&rows)[n], char32_t character) {
    const Row* found =
        std::lower_bound(std::begin(rows), std::end(rows), character, [](const Row& row, char32_t c) { return row.from < c; });
    return found != std::end(rows) && found->from == character ? found : nullptr;
}

template <std::size_t n>
char32_t mapped(const CaseRun (&runs)[n], char32_t character) {
    // The last run that begins at or before the character.
    const CaseRun* run =
        std::upper_bound(std::begin(runs), std::end(runs), character, [](char32_t c, const CaseRun& row) { return c < row.first; });
    // No run begins at or before the character, and stepping back would leave the array.
    if (run == std::begin(runs)) return character;
    --run;
    const char32_t offset = character - run->first;
    // A run with first 0x100, count 3 and stride 2 holds 0x100, 0x102 and 0x104: 0x101 fails the
    // remainder, 0x106 gives 3 and fails the count. Only this nearest run is tried, so runs must
    // not interleave.
    if (offset % run->stride != 0 || offset / run->stride >= run->count) return character;
    return static_cast<char32_t>(static_cast<std::int32_t>(character) + run->delta);
}

}  // namespace

char32_t upperCase(char32_t character) {
    if (character < 0x80) return character >= 'a' && character <= 'z' ? character - 32 : character;
    return mapped(upperCaseRuns, character);
}

char32_t lowerCase(char32_t character) {
    if (character < 0x80) return character >= 'A' && character <= 'Z' ? character + 32 : character;
    return mapped(lowerCaseRuns, character);
}

char32_t titleCase(char32_t character) {
    // All three forms of a digraph, the title case itself included, give the middle code point.
    switch (character) {
    case 0x01C4: case 0x01C5: case 0x01C6: return 0x01C5;
    case 0x01C7: case 0x01C8: case 0x01C9: return 0x01C8;
    case 0x01CA: case 0x01CB: case 0x01CC: return 0x01CB;
    case 0x01F1: case 0x01F2: case 0x01F3: return 0x01F2;
    default: return upperCase(character);
    }
}

// Both directions are needed: A is its own upper case and only lowerCase changes it.
bool hasCase(char32_t character) { return upperCase(character) != character || lowerCase(character) != character; }

std::optional<std::string_view> asciiFold(char32_t character) {
    static constexpr char asciiCharacters[129] = {
        0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
        22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+',
        ',', '-', '.', '/', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?', '@', 'A',
        'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',
        'X', 'Y', 'Z', '[', '\\', ']', '^', '_', '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
        'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '{', '|', '}', '~', 127};
    // The view points into the static table, where each character sits at its own index, so it
    // stays valid after the return.
    if (character < 0x80) return std::string_view(&asciiCharacters[character], 1);
    const AsciiFold* fold = rowOf(asciiFolds, character);
    if (fold == nullptr) return std::nullopt;
    // An empty `text` gives an empty view, which is still a value and differs from nullopt.
    return std::string_view(fold->text);
}

}  // namespace keldo
