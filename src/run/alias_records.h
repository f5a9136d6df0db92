// The aliases of --count as records of --format=csv or --format=json, as the count mode writes
// them and the JavaScript module's aliasText() gives them: one alias a record, its text, its lead
// word and its tail word, in UTF-8 whatever the list's encoding.
#pragma once

#include <string>
#include <string_view>

#include "base/text_encoding.h"
#include "generator/alias.h"
#include "run/options.h"

namespace keldo {

// The records of one run: `format` csv or json, the words held in `encoding`, `delimiter` (UTF-8)
// between the two words of each alias's text.
class AliasRecords {
public:
    AliasRecords(OutputFormat format, TextEncoding encoding, std::string_view delimiter);

    // What comes before the first record: CSV's header line; nothing for JSON.
    std::string_view header() const;

    // Appends the record of `alias`, its line end included: CRLF for CSV (RFC 4180), LF for JSON.
    // A code page 437 list's words as the screen shows them; every control character of JSON
    // escaped, C1 too, so that none reaches a terminal.
    void append(std::string& out, const AliasWords& alias);

private:
    OutputFormat format_;
    TextEncoding encoding_;
    std::string delimiter_;
    std::string lead_;
    std::string tail_;
    std::string whole_;
};

}  // namespace keldo
