// The words of KELDO.DAT, numbered 1 to n in file order, filled once by loadWordList and never
// changed afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "main/open_file.h"

namespace keldo {

constexpr int maxWordCount = 16383;
constexpr int maxItemLength = 32766;

class WordList {
public:
    WordList() = default;
    // Builds a list from words in memory (for tests and benchmarks).
    static WordList fromWords(const std::vector<std::string>& words);

    // n: the number of words, 0 to 16 383.
    std::int16_t count() const;
    // Word i, 1 <= i <= count(), its marker still on it.
    std::string_view word(int i) const;

private:
    friend class WordListBuilder;
    // All words' bytes in one block; word i is bytes_[offsets_[i - 1] .. offsets_[i]).
    std::string bytes_;
    std::vector<std::uint32_t> offsets_{0};
};

// Loads KELDO.DAT from `directory` in two passes. `listFile` is left holding the open file,
// positioned at its end, for the rest of the run. Raises the word list's run errors.
WordList loadWordList(OpenFile& listFile, const std::string& directory = ".");

}  // namespace keldo
