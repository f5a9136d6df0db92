// The words of a word list: a count n and the words 1 to n in file order, each with its class,
// filled once by loadWordList and never changed afterwards. How the loader fills it is its own
// affair (word_list_builder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_file.h"
#include "wordlist/block_allocator.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_encoding.h"
#include "wordlist/list_limits.h"
#include "wordlist/list_look.h"
#include "wordlist/word_class.h"

namespace keldo {

class WordList {
public:
    WordList() = default;
    // Builds a list from words in memory (for tests and benchmarks), its encoding guessed.
    static WordList fromWords(const std::vector<std::string>& words);

    // n: the number of words, 0 to maxListWordCount.
    std::int32_t count() const { return count_; }
    // Word i, 1 <= i <= count(), its marker still on it.
    std::string_view word(std::int32_t i) const {
        const std::uint32_t begin = starts_[static_cast<std::size_t>(i) - 1];
        return {bytes_.data() + begin, starts_[static_cast<std::size_t>(i)] - begin};
    }
    WordClass wordClass(std::int32_t i) const { return classOf(word(i)); }
    const ClassCounts& classCounts() const { return counts_; }

    // What the list's bytes were read as, and how its words are held now: a list in ISO 8859-1
    // or code page 1252 holds UTF-8.
    ListEncoding encoding() const { return encoding_; }
    TextEncoding textEncoding() const { return heldAs(encoding_); }
    // Every byte of every word is ASCII: such words read alike in every encoding.
    bool ascii() const { return ascii_; }
    // Some word was read from lines that end in LF alone, joined into one.
    bool joinedLines() const { return joinedLines_; }
    // What the list's bytes look like beside what they were read as: a list that looks like
    // another encoding than the guess took, or like no text at all (list_look.h).
    const BytesLook& look() const { return look_; }

private:
    friend class WordListBuilder;  // the loader's second pass
    // All words' bytes in one block, back to back in order: word i runs from starts_[i - 1] to
    // starts_[i]. Four bytes a word besides its own, so that a list takes about what its file
    // does.
    BlockVector<char> bytes_;
    BlockVector<std::uint32_t> starts_;
    std::int32_t count_ = 0;
    ClassCounts counts_;
    ListEncoding encoding_ = ListEncoding::cp437;
    bool ascii_ = true;
    bool joinedLines_ = false;
    BytesLook look_;
};

// Where a list first leaves UTF-8: word `word` (1 to n), byte `byte` of it (from 1), which holds
// `value`.
struct BadUtf8Byte {
    std::int32_t word;
    std::size_t byte;
    unsigned char value;
};

// Looked for word by word: a character is never split between two words.
std::optional<BadUtf8Byte> firstBadUtf8Byte(const WordList& words);

// Where the word list is and how it is read.
struct ListSource {
    // The folder that holds KELDO.DAT, when `file` is empty.
    std::string directory = ".";
    // A file named on the command line, taken as the path it is; empty for KELDO.DAT. A regular
    // file is read twice; any other readable file (a pipe, a FIFO, a terminal) is read once,
    // into memory, and its bytes read twice from there.
    std::string file;
    // A stream to read as the list instead of opening `file` (which names it for the user): the
    // standard input of --list -. Not owned; -1 for none.
    int stream = -1;
    ItemRules rules;
    EncodingChoice encoding = EncodingChoice::automatic;
};

// The list as the user knows it, for the lines on standard error: `file` as given, quoted as
// those lines quote a name; "standard input" for "-"; or KELDO.DAT.
std::string shownAs(const ListSource& source);

// Loads the list of `source` in two passes. `listFile` is left holding the open file, positioned
// at its end, for the rest of the run. Raises the word list's run errors, each with a detail that
// names the list as the user knows it, and refuses (Refusal) UTF-8 chosen for a list that is not.
// KELDO.DAT holds at most maxWordCount words, a list named with --list maxListWordCount.
WordList loadWordList(OpenFile& listFile, const ListSource& source);
// Loads KELDO.DAT from `directory`.
WordList loadWordList(OpenFile& listFile, const std::string& directory = ".");

// Loads a list whose bytes are in memory already, followed by ItemReader::paddingSize zero bytes,
// as loadWordList loads the list of `source` (which names it and says how to read it) from a
// stream.
WordList loadListBytes(std::string_view bytes, const ListSource& source);

// The list of `words`, each taken whole as one word, for callers that hold the words rather than
// a file: read as loadWordList reads the items of `source`'s list (its encoding, the limits on
// the count and on each word), with the same run errors and refusal, naming the list alike.
WordList wordListOf(std::span<const std::string_view> words, const ListSource& source);

}  // namespace keldo
