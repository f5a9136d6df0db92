// The block lists of --block: what the aliases may not be. A block file is UTF-8 text, one rule a
// line: a word (every alias either of whose words it is), two words (that lead and tail, in that
// order), or *text* (every alias whose words hold the text, the blanks and the delimiter taken
// out). Matching ignores case and accents: the rules and the words are compared in their matching
// forms (appendMatchingForm).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace keldo {

struct BlockList {
    // The matching forms of the words blocked alone.
    std::unordered_set<std::string> words;
    // The matching forms of the words of two-word lines, each with a number of its own, and the
    // pairs of those numbers blocked (the lead's in the high half).
    std::unordered_map<std::string, std::uint32_t> pairWords;
    std::unordered_set<std::uint64_t> pairs;
    // The texts of *text* lines, in matching form without blanks.
    std::vector<std::string> texts;

    bool empty() const { return words.empty() && pairs.empty() && texts.empty(); }
};

// Adds the rules of a block file's `bytes` to `list`. A byte order mark at the start is skipped;
// lines end in LF or CR LF; each is trimmed of blanks, and blank lines and those whose first
// character is # are no rules. Refuses (Refusal, "NAME:LINE: ...", `name` quoted already) a line
// that is not UTF-8 or no rule.
void addBlockRules(BlockList& list, std::string_view bytes, std::string_view name);

// Reads the block file `path` (a file, a pipe, /dev/fd/N) into `list`; refuses one that cannot be
// read, naming it.
void readBlockFile(BlockList& list, const std::string& path);

}  // namespace keldo
