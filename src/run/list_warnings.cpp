/*
 * Builds the warning lines for a loaded word list. listWarnings goes through the words once,
 * sorting them into empty ones, ones with blanks at an end and ones with a line feed, then adds a
 * line for each group that isn't empty. Repeated words are found by a separate sort, and the
 * figures in ListFacts decide the lines about --lf and about pairs. The words are gathered as
 * views into the list, which therefore has to stay unchanged until the text is built.
 */
#include "run/list_warnings.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "generator/alias.h"
#include "wordlist/list_encoding.h"
#include "wordlist/word_list.h"

namespace keldo {

namespace {

// The examples a line shows of what it counts.
constexpr std::size_t examplesShown = 3;

// The word as an alias shows it: the marker of its class `kind` removed.
std::string_view shownWord(std::string_view word, WordClass kind) {
    // The marker is the last byte, so a word of these two classes must not be empty: remove_suffix
    // on an empty view is undefined.
    if (kind == WordClass::lead || kind == WordClass::tail) word.remove_suffix(1);
    return word;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// "3 words hold", "1 word holds": the count, and the verb in its form for one or several.
std::string counted(std::size_t count, std::string_view several, std::string_view one) {
    return std::to_string(count) + (count == 1 ? " word " : " words ") + std::string(count == 1 ? one : several);
}

// " ('a', 'b', 'c' and 4 more)": the first examples of `found`, quoted.
std::string examples(const std::vector<std::string_view>& found) {
    std::string text = " (";
    for (std::size_t i = 0; i < found.size() && i < examplesShown; ++i) {
        if (i > 0) text += ", ";
        text += quoted(found[i]);
    }
    // With 7 words found, three are quoted and " and 4 more" follows.
    if (found.size() > examplesShown) text += " and " + std::to_string(found.size() - examplesShown) + " more";
    return text + ")";
}

// The words that stand in the list more than once, each once, in the order of their first place.
std::vector<std::string_view> repeatedWords(const WordList& list) {
    std::vector<std::pair<std::string_view, int>> sorted;
    sorted.reserve(static_cast<std::size_t>(list.count()));
    // Excluded words never show, and empty ones have a line of their own.
    for (int i = 1; i <= list.count(); ++i) {
        const std::string_view word = list.word(i);
        if (!word.empty() && list.wordClass(i) != WordClass::excluded) sorted.emplace_back(word, i);
    }
    // Pairs sort by word and then by place, so equal words become neighbours with the earliest
    // place first.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int, std::string_view>> repeated;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        // True only at the second of a run of equal words, so each run is taken once. For a word
        // at places 2, 5 and 9 the entry for 5 adds place 2, and the entry for 9 is passed over
        // because the one two before it is equal as well.
        if (sorted[i].first == sorted[i - 1].first && (i < 2 || sorted[i - 2].first != sorted[i].first)) {
            repeated.emplace_back(sorted[i - 1].second, sorted[i].first);
        }
    }
    // Sorting by place brings back the order of the list, so the examples shown are the earliest
    // repeated words.
    std::sort(repeated.begin(), repeated.end());
    std::vector<std::string_view> found;
    for (const auto& [place, word] : repeated) found.push_back(word);
    return found;
}

// " ('café', 'Müller')": the words of `look`'s examples as `from` reads them, quoted.
std::string shownExamples(const WordList& list, const BytesLook& look, ListEncoding from) {
    std::string text;
    for (const std::int32_t word : look.examples) {
        // Words are numbered from 1, so a 0 is a slot without an example.
        if (word == 0) continue;
        std::string characters;
        appendAsUtf8(characters, list.word(word), from);
        text += (text.empty() ? " (" : ", ") + quoted(characters);
    }
    // Without examples the text stays empty, and the sentence round it reads on without empty
    // brackets.
    return text.empty() ? text : text + ")";
}

// "1 NUL byte", "3 NUL bytes".
std::string bytesCounted(std::uint64_t count, std::string_view what) {
    return std::to_string(count) + " " + std::string(what) + (count == 1 ? " byte" : " bytes");
}

// What listHint says after the name, or nothing.
std::string hintText(const WordList& list) {
    const BytesLook& look = list.look();
    switch (look.look) {
    case ListLook::asRead:
        return {};
    case ListLook::notText: {
        // NUL bytes are named before other control characters when there are both. "Of the first"
        // is said only when part of the words was looked at: 1000 of 5000 bytes gives "of the
        // first 1000 bytes", all 5000 gives "of the 5000 bytes".
        const std::string why = look.nulBytes > 0
                                    ? "it holds " + bytesCounted(look.nulBytes, "NUL")
                                    : std::to_string(look.controlBytes) +
                                          (look.lookedAt < look.wordBytes ? " of the first " : " of the ") +
                                          std::to_string(look.lookedAt) + " bytes of its words are control characters";
        return "it does not look like a text file (" + why + "): name a word list, a text file of one word a line";
    }
    case ListLook::latin1:
        return "its bytes look like ISO 8859-1 text" + shownExamples(list, look, ListEncoding::latin1) +
               ", not code page 437: --encoding=latin1 reads them so";
    case ListLook::cp1252:
        return "its bytes look like Windows code page 1252 text" + shownExamples(list, look, ListEncoding::cp1252) +
               ", not code page 437: --encoding=cp1252 reads them so";
    }
    return {};
}

}  // namespace

std::string listHint(const WordList& list, std::string_view listName) {
    const std::string text = hintText(list);
    return text.empty() ? text : "keldo: " + std::string(listName) + ": " + text + "\n";
}

std::string listWarnings(const WordList& list, const ListFacts& facts, std::string_view listName) {
    std::vector<std::string_view> empty;
    std::vector<std::string_view> blanks;
    std::vector<std::string_view> lineFeeds;
    for (int i = 1; i <= list.count(); ++i) {
        const std::string_view word = list.word(i);
        const WordClass kind = list.wordClass(i);
        // An excluded word never shows.
        if (kind == WordClass::excluded) continue;
        // A word that is nothing but its marker is shown as nothing, so it counts as empty below.
        const std::string_view shown = shownWord(word, kind);
        if (shown.empty()) {
            // This test comes first because front() and back() need at least one character. Only
            // the number of empty words is used later, not their text.
            empty.push_back(word);
        } else if (isBlank(shown.front()) || isBlank(shown.back())) {
            blanks.push_back(shown);
        }
        // Tested apart from the chain above, so one word can be counted for its blanks and for its
        // line feed.
        if (word.find('\n') != std::string_view::npos) lineFeeds.push_back(shown);
    }

    // The hint comes first, since a list read in the wrong encoding can make the words in the
    // later lines look wrong too.
    std::string lines = listHint(list, listName);
    const auto say = [&](const std::string& text) { lines += "keldo: " + std::string(listName) + ": " + text + "\n"; };
    if (list.joinedLines() && !facts.lfEndsItems) {
        say("its lines end in LF alone, which join into one word: --lf reads each such line as a word");
    }
    if (!lineFeeds.empty()) {
        say(counted(lineFeeds.size(), "hold", "holds") + " a line feed, which breaks the row it is shown on" +
            examples(lineFeeds) + ": take it out of the quotes");
    }
    if (!empty.empty()) {
        say(counted(empty.size(), "are", "is") +
            " empty (a blank line, or nothing between two commas), which leaves an alias with one word: delete " +
            (empty.size() == 1 ? "it" : "them"));
    }
    if (!blanks.empty()) {
        say(counted(blanks.size(), "begin or end", "begins or ends") + " in blanks" + examples(blanks) +
            ", which the aliases show: delete the blanks, or the quotes that keep them");
    }
    // Words are compared as the list holds them, markers included, so the same letters with
    // different markers aren't repeats. The count is of different words: one word standing three
    // times counts as 1.
    if (const std::vector<std::string_view> repeated = repeatedWords(list); !repeated.empty()) {
        say(counted(repeated.size(), "stand", "stands") + " in the list more than once" + examples(repeated) +
            (repeated.size() == 1 ? ", and comes" : ", and come") + " up more often than the others: keep each once");
    }
    // The reason from the class counts goes first because it tells what the list lacks. The
    // generator is named only when the classes would allow a pair and still none can be reached,
    // so at most one of the two lines appears.
    if (const std::string lacks = noPairReason(facts.classes, list.count()); !lacks.empty()) {
        say("no alias can be formed: the list has " + lacks);
    } else if (facts.reachablePairs == 0) {
        say("no alias can be formed: the generator never draws two of the usable words together; add words to the list");
    }
    return lines;
}

}  // namespace keldo
