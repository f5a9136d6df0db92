/*
 * Turns an address's query into program arguments by cutting it at each "&" and each piece at its
 * first "=". Names and values are decoded after the cutting, so an encoded "%26" or "%3D" stays
 * part of its text. Output names are held back and put last, behind "--".
 */
#include "web/address_options.h"

namespace keldo {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `text` decoded as the query part of an address writes it: "+" a blank, "%41" the byte 41h; a
// "%" without two hexadecimal digits stands for itself.
std::string decodeQueryText(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the "%". Decoded bytes are not read
            // again, so "%2541" gives "%41".
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

std::vector<std::string> argumentsFromQuery(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    std::vector<std::string> options;
    std::vector<std::string> tail;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // Without the test for npos, end + 1 would wrap to 0 and the same piece would be read
        // forever.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string name = decodeQueryText(pair.substr(0, equals));
        const bool valued = equals != std::string_view::npos;
        const std::string value = valued ? decodeQueryText(pair.substr(equals + 1)) : std::string();
        // Tested before the rules for 1 and 0, so that out=0 and out=1 name files.
        if (name == "out") {
            tail.push_back(value);
        } else if (!valued || value == "1") {
            options.push_back("--" + name);
        } else if (value != "0") {
            options.push_back("--" + name + "=" + value);
        }
    }
    if (!tail.empty()) {
        options.emplace_back("--");
        options.insert(options.end(), tail.begin(), tail.end());
    }
    return options;
}

}  // namespace keldo
