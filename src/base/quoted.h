// Names as the program's messages show them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace keldo {

// A name in a sentence: 'name'.
inline std::string quoted(std::string_view text) {
    // Built up piece by piece: g++ 12 warns falsely (-Wrestrict) about "'" + std::string at -O3.
    std::string result;
    result.reserve(text.size() + 2);
    result += '\'';
    result += text;
    result += '\'';
    return result;
}

// `text` as one word of a shell command that the user may copy from a message: as it stands when
// it holds nothing the shell would take apart, else in single quotes.
inline std::string shellWord(std::string_view text) {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
    });
    if (plain) return std::string(text);
    std::string word;
    word += '\'';
    for (const char c : text) {
        if (c == '\'') {
            word += "'\\''";
        } else {
            word += c;
        }
    }
    word += '\'';
    return word;
}

}  // namespace keldo
