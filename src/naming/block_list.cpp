/*
 * Turns block files into the word set, numbered pairs and text list of one BlockList. Bytes read
 * by readBlockFile go to addBlockRules, which cuts them into lines, checks and trims each, and
 * passes what is left to addRule, where the line's shape decides the container. The list is only
 * added to, so several files can build up one list. A refusal comes at the first bad line, when
 * the rules of the lines before it are already in the list.
 */
#include "naming/block_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/open_file.h"
#include "base/quoted.h"
#include "base/run_error.h"
#include "base/system_calls.h"
#include "naming/word_text.h"
#include "wordlist/list_encoding.h"
#include "wordlist/list_file.h"

namespace keldo {

namespace {

// The largest block file read: far beyond any list of words a person keeps.
constexpr std::size_t mostBlockFileBytes = std::size_t{64} << 20;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

std::string matchingForm(std::string_view text, bool dropBlanks) {
    std::string form;
    appendMatchingForm(form, text, TextEncoding::utf8, dropBlanks);
    return form;
}

// The number offered is the map's size before the insert: 0 for the first word, 1 for the next.
// emplace leaves an existing entry alone, so a repeated word keeps its first number. Erasing
// entries would let numbers repeat.
std::uint32_t pairWordNumber(BlockList& list, std::string form) {
    const auto number = static_cast<std::uint32_t>(list.pairWords.size());
    return list.pairWords.emplace(std::move(form), number).first->second;
}

// What is wrong with `line` as a rule, or empty when it is one, which is then added.
std::string addRule(BlockList& list, std::string_view line) {
    constexpr const char* strayAsterisk = "an asterisk stands only at both ends of a rule, around a text: *text*";
    // The length test keeps a lone * out, whose one asterisk would count as both ends; it is
    // refused further down as a stray one.
    if (line.size() >= 2 && line.front() == '*' && line.back() == '*') {
        if (line.substr(1, line.size() - 2).find('*') != std::string_view::npos) return strayAsterisk;
        std::string text = matchingForm(line.substr(1, line.size() - 2), true);
        // ** leaves nothing between its asterisks, and an empty text would be found in every
        // alias.
        if (text.empty()) return "*text* needs a text between its asterisks";
        list.texts.push_back(std::move(text));
        return {};
    }
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < line.size();) {
        if (isBlank(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    if (words.size() > 2) {
        return "a rule is one word, two words (a lead and a tail) or *text*, not " + std::to_string(words.size()) + " words";
    }
    for (const std::string_view word : words) {
        if (word.find('*') != std::string_view::npos) return strayAsterisk;
    }
    if (words.size() == 1) {
        list.words.insert(matchingForm(words[0], false));
        return {};
    }
    const std::uint64_t lead = pairWordNumber(list, matchingForm(words[0], false));
    const std::uint64_t tail = pairWordNumber(list, matchingForm(words[1], false));
    // Lead 3 and tail 5 give 0x0000000300000005, so the same words in the other order are another
    // pair. The lead must be 64 bits wide before the shift.
    list.pairs.insert(lead << 32 | tail);
    return {};
}

}  // namespace

void addBlockRules(BlockList& list, std::string_view bytes, std::string_view name) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        ++lineNumber;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string where = std::string(name) + ":" + std::to_string(lineNumber) + ": ";
        // Scanned before trimming and before comments are skipped: a bad byte in a comment is
        // refused too, and the position counts the line's leading blanks.
        if (const Utf8Scan scan = scanUtf8(line); scan.firstBadByte) {
            refuse(where + "not UTF-8: byte " + std::to_string(*scan.firstBadByte + 1) + " of the line; save the file as UTF-8");
        }
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        if (const std::string wrong = addRule(list, line); !wrong.empty()) refuse(where + wrong);
    }
}

void readBlockFile(BlockList& list, const std::string& path) {
    const std::string name = quotedName(path);
    // O_NONBLOCK keeps the open from waiting on a named pipe that has no writer.
    const OpenFile file(retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }));
    if (!file.isOpen()) refuse(name + ": cannot read the block list: " + systemReason(errno));
    struct stat status {};
    // A directory opens for reading without an error, so it has to be told apart here.
    if (::fstat(file.fd(), &status) == 0 && S_ISDIR(status.st_mode)) {
        refuse(name + ": cannot read the block list: " + systemReason(EISDIR));
    }
    // Read as a stream: a pipe or a process substitution as well as a file.
    const int flags = ::fcntl(file.fd(), F_GETFL);
    // Back to blocking reads, or a pipe that is empty for a moment would fail with EAGAIN.
    if (flags >= 0) ::fcntl(file.fd(), F_SETFL, flags & ~O_NONBLOCK);
    const StreamBytes bytes = readStream(file.fd(), mostBlockFileBytes);
    addBlockRules(list, bytes.bytes(), name);
}

}  // namespace keldo
