// What a word's last byte makes of it: the markers that decide where a word may stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keldo {

enum class WordClass : std::uint8_t {
    plain,     // any other last byte, or an empty word: stands first or last
    excluded,  // ends in "@": never used
    lead,      // ends in "*": stands first only, the "*" removed
    tail,      // ends in ".": stands last only, the "." removed
};

// The class of a word whose last byte is `last`.
constexpr WordClass classOfLastByte(char last) {
    switch (last) {
    case '@': return WordClass::excluded;
    case '*': return WordClass::lead;
    case '.': return WordClass::tail;
    default: return WordClass::plain;
    }
}

// The class of every last byte, for the loader, which takes one for each word.
inline constexpr auto classByLastByte = [] {
    std::array<WordClass, 256> table{};
    for (int byte = 0; byte < 256; ++byte) table[static_cast<std::size_t>(byte)] = classOfLastByte(static_cast<char>(byte));
    return table;
}();

inline WordClass classOf(std::string_view word) {
    return word.empty() ? WordClass::plain : classByLastByte[static_cast<unsigned char>(word.back())];
}

// How many words of a list fall into each class.
struct ClassCounts {
    std::int32_t plain = 0;
    std::int32_t excluded = 0;
    std::int32_t lead = 0;
    std::int32_t tail = 0;
};

}  // namespace keldo
