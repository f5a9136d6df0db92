// What reading a word list gave, in a form that tests compare and print.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/open_file.h"
#include "base/run_error.h"
#include "wordlist/word_list.h"

namespace keldo::test {

// The words read, or the run error that stopped the reading.
struct Outcome {
    std::vector<std::string> words;
    std::optional<int> error;
    bool operator==(const Outcome&) const = default;
};

Outcome words(std::vector<std::string> list);
Outcome failure(ErrorNumber number);

// Bytes as a reader sees them: ‹CR›, ‹LF›, ‹TAB›, ‹SP›, ‹Q›, ‹NUL›, ‹1A› for the bytes that
// matter, \xNN for other control and non-ASCII bytes. Long texts are cut after `limit` bytes.
std::string escaped(std::string_view bytes, std::size_t limit = 200);

std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

// Loads KELDO.DAT from `directory`; the open list file is left in `listFile`.
Outcome loadOutcome(const std::string& directory, OpenFile& listFile);
Outcome loadOutcome(const std::string& directory);

}  // namespace keldo::test
