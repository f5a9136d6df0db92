// What a word list gives under the marker rules and the generator: the figures of --stats.
#pragma once

#include <cstdint>
#include <string>

#include "wordlist/word_class.h"

namespace keldo {

class WordList;

// The (lead word, tail word) pairs of word numbers the rules allow: a plain or lead word first, a
// plain or tail word last, never one word number twice. A word listed twice counts twice.
std::uint64_t allowedPairs(const ClassCounts& counts);

// How many of the allowed pairs the generator ever gives. Every attempt takes two steps from an
// even state (the seeded state has the low byte 0, and two steps keep the parity), and the double
// step runs through all 2^23 even states on one cycle, so a run's attempts, continued long enough,
// start on every even state and on no odd one: the pairs are exactly those of the 2^23 attempts
// from the even states that pass.
std::uint64_t reachablePairs(const WordList& words);

// How many different first pages (sixteen alias texts, in order) the seeds of the 86 400 whole
// seconds 00:00:00 to 23:59:59 give. Only for a list with reachable pairs: on any other no page
// could be filled.
std::uint64_t firstPagesInADay(const WordList& words);

// The list as read, in 16 hexadecimal digits: a change to it that can change the aliases changes
// them. They begin SHA-256 of "keldo-list-v1" and a 0 byte; one byte for how the words are held,
// 0 for code page 437 and 1 for UTF-8; then each word in order as its length in bytes (4 bytes,
// big-endian) and its bytes as held, marker included.
std::string listFingerprint(const WordList& words);

}  // namespace keldo
