/*
 * Turns the loading of a list into a value that tests can compare and print. loadOutcome copies
 * the words out of the list, or catches a RunError and keeps only its number; words and failure
 * build the expected side of the same comparison. When a check fails, the stream operator prints
 * either kind and passes the words through escaped, so that control bytes show.
 */
#include "wordlist/outcome.h"

#include <cstdio>

namespace keldo::test {

Outcome words(std::vector<std::string> list) { return {std::move(list), std::nullopt}; }

Outcome failure(ErrorNumber number) { return {{}, number}; }

std::string escaped(std::string_view bytes, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        // Without the cast a signed char would be sign-extended on its way to snprintf, and E9h
        // would print as FFFFFFE9 instead of E9.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case 0x0D: text += "‹CR›"; break;
        case 0x0A: text += "‹LF›"; break;
        case 0x09: text += "‹TAB›"; break;
        case 0x20: text += "‹SP›"; break;
        case 0x22: text += "‹Q›"; break;
        case 0x00: text += "‹NUL›"; break;
        case 0x1A: text += "‹1A›"; break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "\\x%02X", c);
                text += code;
            } else {
                text += static_cast<char>(c);
            }
        }
    }
    if (bytes.size() > limit) text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    if (outcome.error) return out << "error " << *outcome.error;
    out << outcome.words.size() << " words:";
    for (std::size_t i = 0; i < outcome.words.size() && i < 20; ++i) {
        out << " [" << escaped(outcome.words[i], 60) << "]";
    }
    if (outcome.words.size() > 20) out << " ...";
    return out;
}

Outcome loadOutcome(const std::string& directory, OpenFile& listFile) {
    try {
        const WordList list = loadWordList(listFile, directory);
        Outcome outcome;
        // Words are numbered from one. They are copied into strings because the list ends with
        // this block.
        for (int i = 1; i <= list.count(); ++i) outcome.words.emplace_back(list.word(i));
        return outcome;
    } catch (const RunError& error) {
        return failure(error.number);
    }
}

Outcome loadOutcome(const std::string& directory) {
    OpenFile listFile;
    return loadOutcome(directory, listFile);
}

}  // namespace keldo::test
