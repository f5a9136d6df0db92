#include "wordlist/word_list.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "base/run_error.h"
#include "wordlist/item_reader.h"
#include "wordlist/word_list_builder.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

// The reader and the table say what happened; the list is named where it is known.
void nameTheList(RunError& failure, std::string_view shownAs) {
    const std::string prefix = std::string(shownAs) + ": ";
    if (!failure.detail.empty() && !failure.detail.starts_with(prefix)) failure.detail = prefix + failure.detail;
}

}  // namespace

WordList WordList::fromWords(const std::vector<std::string>& words) {
    WordList list;
    for (const std::string& word : words) {
        const auto begin = static_cast<std::uint32_t>(list.bytes_.size());
        list.bytes_ += word;
        list.spans_.push_back({begin, static_cast<std::uint32_t>(list.bytes_.size())});
    }
    return list;
}

WordListBuilder::WordListBuilder(std::int64_t items, std::uint64_t wordBytes) : room_(static_cast<std::size_t>(items)) {
    if (items > maxWordCount) {
        fatalError(error::subscriptOutOfRange,
                   std::to_string(items) + " words, more than the " + std::to_string(maxWordCount) + " a list may hold");
    }
    try {
        list_.spans_.reserve(static_cast<std::size_t>(items));
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfMemory, "no memory left for a table of " + std::to_string(items) + " words");
    }
    try {
        list_.bytes_.reserve(wordBytes);
    } catch (const std::bad_alloc&) {
        fatalError(error::outOfStringSpace, "no memory left for " + std::to_string(wordBytes) + " bytes of words");
    }
}

void WordListBuilder::fill(ItemReader& reader) {
    // The entries made by the first pass are all there is: a file that gained items since then
    // gives no more than they hold.
    std::array<std::string_view, 256> words;
    while (room_ > 0) {
        const std::size_t got = reader.readItems(std::span(words).first(std::min(words.size(), room_)));
        list_.joinedLines_ = reader.joinedLines();
        if (got == 0) return;
        room_ -= got;
        // The words of one call lie in one stretch, which is copied whole.
        const char* const stretch = words[0].data();
        const auto stretchLength = static_cast<std::size_t>(words[got - 1].data() + words[got - 1].size() - stretch);
        const std::size_t copiedAt = list_.bytes_.size();
        try {
            // Grows only when the file changed after the first pass.
            list_.bytes_.append(stretch, stretchLength);
        } catch (const std::bad_alloc&) {
            fatalError(error::outOfStringSpace, "no memory left for the words");
        }
        for (const std::string_view word : std::span(words).first(got)) {
            const auto begin = static_cast<std::uint32_t>(copiedAt + static_cast<std::size_t>(word.data() - stretch));
            list_.spans_.push_back({begin, begin + static_cast<std::uint32_t>(word.size())});
        }
    }
}

void WordListBuilder::add(std::span<const std::string_view> words) {
    for (const std::string_view word : words.first(std::min(words.size(), room_))) {
        const auto begin = static_cast<std::uint32_t>(list_.bytes_.size());
        try {
            list_.bytes_.append(word);
        } catch (const std::bad_alloc&) {
            fatalError(error::outOfStringSpace, "no memory left for the words");
        }
        list_.spans_.push_back({begin, static_cast<std::uint32_t>(list_.bytes_.size())});
        --room_;
    }
}

WordList WordListBuilder::finish() && { return std::move(list_); }

WordList loadWordList(OpenFile& listFile, const ListSource& source) {
    const auto open = [&source] {
        return source.file.empty() ? openWordListFile(source.directory) : openWordListPath(source.file);
    };
    // The first pass only counts, so that the table and the block of words are made once at
    // their final size. Its count is not bounded while it runs: the pass goes to the end and only
    // then is the count refused.
    OpenFile file = open();
    try {
        // One reader for both passes: its buffers are made, and their pages touched, once.
        ItemReader reader(file.fd(), ItemReader::defaultBufferSize, source.rules);
        const ItemReader::Skipped firstPass = reader.skipToEnd();
        file.close();

        WordListBuilder builder(firstPass.items, firstPass.bytes);
        file = open();
        reader.startOver(file.fd());
        builder.fill(reader);
        listFile = std::move(file);
        return std::move(builder).finish();
    } catch (RunError& failure) {
        nameTheList(failure, source.file.empty() ? std::string_view(defaultListName) : source.file);
        throw;
    }
}

WordList loadWordList(OpenFile& listFile, const std::string& directory) {
    return loadWordList(listFile, ListSource{.directory = directory, .file = {}, .rules = {}});
}

WordList wordListOf(std::span<const std::string_view> words, std::string_view shownAs) {
    try {
        std::uint64_t bytes = 0;
        for (const std::string_view word : words) {
            if (word.size() > static_cast<std::size_t>(maxItemLength)) fatalError(error::illegalFunctionCall, std::string(wordTooLong));
            bytes += word.size();
        }
        WordListBuilder builder(static_cast<std::int64_t>(words.size()), bytes);
        builder.add(words);
        return std::move(builder).finish();
    } catch (RunError& failure) {
        nameTheList(failure, shownAs);
        throw;
    }
}

}  // namespace keldo
