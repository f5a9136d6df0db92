/*
 * Turns the query part of a page address into command-line arguments and answers which options it
 * names. The query is cut into parameters once, in one function, and both the argument list and
 * the option test are built on its result. Each parameter keeps its written form beside the
 * decoded one, so a query can be put together again without encoding anything anew.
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
            // For "%3A" the digits give 3 * 16 + 10 = 58, a colon. The two digits are skipped here
            // and the "%" by the loop's own step.
            decoded += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

std::vector<QueryParameter> queryParameters(std::string_view query) {
    if (query.starts_with('?')) query.remove_prefix(1);
    std::vector<QueryParameter> parameters;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the whole query would come
        // round again without end.
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const bool valued = equals != std::string_view::npos;
        // Cutting comes before decoding, so an encoded "%26" or "%3D" stays inside its name or
        // value. `written` is a view into the caller's query, which must outlive the result.
        parameters.push_back({pair, decodeQueryText(pair.substr(0, equals)),
                              valued ? decodeQueryText(pair.substr(equals + 1)) : std::string(), valued});
    }
    return parameters;
}

std::string queryOf(const std::vector<QueryParameter>& parameters) {
    std::string query;
    for (const QueryParameter& parameter : parameters) {
        query += query.empty() ? '?' : '&';
        query += parameter.written;
    }
    return query;
}

bool asksFor(std::string_view query, OptionKey key) {
    const std::string_view longName = optionRow(key).longName;
    for (const QueryParameter& parameter : queryParameters(query)) {
        const std::string_view name = parameter.name;
        if (name.empty() || !longName.starts_with(name)) continue;
        // A full name counts even if a longer option name also begins with it; a shorter one must
        // fit a single row of the table.
        if (name == longName) return true;
        std::size_t begun = 0;
        for (const OptionRow& row : optionTable) begun += row.longName.starts_with(name) ? 1 : 0;
        if (begun == 1) return true;
    }
    return false;
}

std::vector<std::string> argumentsFromQuery(std::string_view query) {
    std::vector<std::string> options;
    std::vector<std::string> tail;
    for (const QueryParameter& parameter : queryParameters(query)) {
        if (parameter.name == "out") {
            tail.push_back(parameter.value);
        } else if (!parameter.valued || parameter.value == "1") {
            options.push_back("--" + parameter.name);
        } else if (parameter.value != "0") {
            options.push_back("--" + parameter.name + "=" + parameter.value);
        }
    }
    if (!tail.empty()) {
        // After "--" a file name that begins with a dash is not read as an option. Since the names
        // wait in `tail`, "out=a&lf" gives --lf -- a.
        options.emplace_back("--");
        options.insert(options.end(), tail.begin(), tail.end());
    }
    return options;
}

}  // namespace keldo
