// What a word list may hold: the most words and the longest item. Every unit that reads or
// stores a list's items takes them from here, below the reader and the list itself.
#pragma once

#include <cstdint>
#include <string_view>

namespace keldo {

// The most words KELDO.DAT may hold, and a list named with --list: the generator's draw,
// ((x * n) >> 24) + 1 over its 24-bit state x, gives every word number of a list of up to
// 2^24 - 1 words exactly and evenly.
constexpr std::int32_t maxWordCount = 16383;
constexpr std::int32_t maxListWordCount = (1 << 24) - 1;
constexpr int maxItemLength = 32766;
// What is wrong with a word longer than that, in the line that reports it.
inline constexpr std::string_view wordTooLong = "a word of more than 32 766 bytes";

}  // namespace keldo
