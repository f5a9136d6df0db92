#include "wordlist/word_list.h"

#include "main/run_error.h"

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

WordList loadWordList(OpenFile&, const std::string&) { fatalError(error::fileNotFound); }

}  // namespace keldo
