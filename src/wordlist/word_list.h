// The words of KELDO.DAT: a count n and the words 1 to n in file order, filled once by
// loadWordList and never changed afterwards. How the loader fills it is its own affair
// (word_list_builder.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_file.h"
#include "wordlist/block_allocator.h"
#include "wordlist/item_reader.h"

namespace keldo {

constexpr int maxWordCount = 16383;
constexpr int maxItemLength = 32766;
// What is wrong with a word longer than that, in the line that reports it.
inline constexpr std::string_view wordTooLong = "a word of more than 32 766 bytes";

class WordList {
public:
    WordList() = default;
    // Builds a list from words in memory (for tests and benchmarks).
    static WordList fromWords(const std::vector<std::string>& words);

    // n: the number of words, 0 to 16 383.
    std::int16_t count() const { return static_cast<std::int16_t>(spans_.size()); }
    // Word i, 1 <= i <= count(), its marker still on it.
    std::string_view word(int i) const {
        const Span span = spans_[static_cast<std::size_t>(i) - 1];
        return {bytes_.data() + span.begin, span.end - span.begin};
    }
    // Some word was read from lines that end in LF alone, joined into one.
    bool joinedLines() const { return joinedLines_; }

private:
    friend class WordListBuilder;  // the loader's second pass
    struct Span {
        std::uint32_t begin;
        std::uint32_t end;
    };
    // All words' bytes in one block, in order, with the bytes that lay between them in the file
    // where they were copied together. Word i is spans_[i - 1] of the block.
    std::basic_string<char, std::char_traits<char>, BlockAllocator<char>> bytes_;
    std::vector<Span, BlockAllocator<Span>> spans_;
    bool joinedLines_ = false;
};

// Where the word list is and how it is read.
struct ListSource {
    // The folder that holds KELDO.DAT, when `file` is empty.
    std::string directory = ".";
    // A file named on the command line, taken as the path it is; empty for KELDO.DAT.
    std::string file;
    ItemRules rules;
};

// Loads the list of `source` in two passes. `listFile` is left holding the open file, positioned
// at its end, for the rest of the run. Raises the word list's run errors, each with a detail that
// names the file as the user knows it.
WordList loadWordList(OpenFile& listFile, const ListSource& source);
// Loads KELDO.DAT from `directory`.
WordList loadWordList(OpenFile& listFile, const std::string& directory = ".");

// The list of `words`, each taken whole as one word, for callers that hold the words rather than
// a file: the loader's limits on the count and on each word, raised with its errors, the list
// named `shownAs` in their details.
WordList wordListOf(std::span<const std::string_view> words, std::string_view shownAs);

}  // namespace keldo
