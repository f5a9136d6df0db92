// The marker rules on one drawn pair, shared by the composition and the figures that count what
// it can give.
#pragma once

#include <utility>

#include "wordlist/word_class.h"

namespace keldo {

// The rejection tests after the first (r1 == r2, tested before the words are looked at): an
// excluded word on either side, two lead words, two tail words.
inline bool rejected(WordClass first, WordClass second) {
    return first == WordClass::excluded || second == WordClass::excluded ||
           (first == WordClass::lead && second == WordClass::lead) ||
           (first == WordClass::tail && second == WordClass::tail);
}

// The two ordering tests on a pair that passed: a tail word drawn first goes last, then a lead
// word drawn last goes first. Gives the pair as (lead word, tail word).
template <typename Number>
inline void orderPair(Number& r1, Number& r2, WordClass& c1, WordClass& c2) {
    if (c1 == WordClass::tail) {
        std::swap(r1, r2);
        std::swap(c1, c2);
    }
    if (c2 == WordClass::lead) {
        std::swap(r1, r2);
        std::swap(c1, c2);
    }
}

}  // namespace keldo
