// What a word's last byte makes of it: the markers that decide where a word may stand.
#pragma once

#include <cstdint>
#include <string_view>

namespace keldo {

class WordList;

enum class WordClass : std::uint8_t {
    plain,     // any other last byte, or an empty word: stands first or last
    excluded,  // ends in "@": never used
    lead,      // ends in "*": stands first only, the "*" removed
    tail,      // ends in ".": stands last only, the "." removed
};

inline WordClass classOf(std::string_view word) {
    if (word.empty()) return WordClass::plain;
    switch (word.back()) {
    case '@': return WordClass::excluded;
    case '*': return WordClass::lead;
    case '.': return WordClass::tail;
    default: return WordClass::plain;
    }
}

// How many words of a list fall into each class.
struct ClassCounts {
    int plain = 0;
    int excluded = 0;
    int lead = 0;
    int tail = 0;
};

ClassCounts countClasses(const WordList& words);

}  // namespace keldo
