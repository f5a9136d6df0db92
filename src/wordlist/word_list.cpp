#include "wordlist/word_list.h"

#include <new>

#include "main/run_error.h"
#include "wordlist/item_reader.h"
#include "wordlist/list_file.h"

namespace keldo {

WordList WordList::fromWords(const std::vector<std::string>& words) {
    WordList list;
    for (const std::string& word : words) {
        list.bytes_ += word;
        list.offsets_.push_back(static_cast<std::uint32_t>(list.bytes_.size()));
    }
    return list;
}

std::int16_t WordList::count() const { return static_cast<std::int16_t>(offsets_.size() - 1); }

std::string_view WordList::word(int i) const {
    return std::string_view(bytes_).substr(offsets_[i - 1], offsets_[i] - offsets_[i - 1]);
}

WordListBuilder::WordListBuilder(std::int64_t items, std::uint64_t wordBytes) {
    if (items > maxWordCount) fatalError(error::subscriptOutOfRange);
    try {
        list_.offsets_.assign(static_cast<std::size_t>(items) + 1, 0);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory);
    }
    try {
        list_.bytes_.reserve(wordBytes);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace);
    }
}

void WordListBuilder::fill(ItemReader& reader) {
    // The entries 1 to n are all there is: a file that gained items since the first pass gives
    // no more than the first pass made room for.
    const std::size_t room = list_.offsets_.size() - 1;
    while (stored_ < room && !reader.atFileEnd()) {
        const std::string_view word = reader.readItem();
        try {
            // Grows only when the file changed after the first pass.
            list_.bytes_.append(word);
        } catch (const std::bad_alloc&) {
            fatalError(error::outOfStringSpace);
        }
        list_.offsets_[++stored_] = static_cast<std::uint32_t>(list_.bytes_.size());
    }
}

WordList WordListBuilder::finish() && {
    list_.offsets_.resize(stored_ + 1);
    return std::move(list_);
}

WordList loadWordList(OpenFile& listFile, const std::string& directory) {
    // The first pass only counts, so that the table and the block of words are made once at
    // their final size. Its count is not bounded while it runs: the pass goes to the end and only
    // then is the count refused.
    std::int64_t items = 0;
    std::uint64_t wordBytes = 0;
    {
        const OpenFile file = openWordListFile(directory);
        ItemReader reader(file.fd());
        while (!reader.atFileEnd()) {
            ++items;
            wordBytes += reader.skipItem();
        }
    }

    WordListBuilder builder(items, wordBytes);
    OpenFile file = openWordListFile(directory);
    {
        ItemReader reader(file.fd());
        builder.fill(reader);
    }
    listFile = std::move(file);
    return std::move(builder).finish();
}

}  // namespace keldo
