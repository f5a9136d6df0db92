/*
 * Writes aliases as CSV or JSON records. The constructor turns the delimiter into shown UTF-8
 * once; each append converts the two words from the list's encoding, joins them round the
 * delimiter and passes the three texts to the escaper of the chosen format. Any format but csv is
 * written as JSON. The converted texts stay in members that the next append overwrites, so two
 * threads must not share one object.
 */
#include "run/alias_records.h"

#include "naming/word_text.h"

namespace keldo {

namespace {

// Quoted where it holds a comma, a quote or a line end, its quotes doubled.
void appendCsvField(std::string& out, std::string_view field) {
    // A field with none of these bytes goes out as it is, blanks included; a"b goes out as "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Every control character escaped, the C1 controls too, so that none reaches a terminal.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned code = byte;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            code = static_cast<unsigned char>(text[++i]);
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += text[i];
            continue;
        } else if (byte >= 0x20 && byte != 0x7F) {
            // Bytes from 80h up pass unchanged, which keeps longer UTF-8 characters whole.
            out += text[i];
            continue;
        }
        out += "\\u00";
        out += hex[code >> 4];
        out += hex[code & 0xF];
    }
    out += '"';
}

}  // namespace

AliasRecords::AliasRecords(OutputFormat format, TextEncoding encoding, std::string_view delimiter)
    : format_(format), encoding_(encoding) {
    appendShownUtf8(delimiter_, delimiter, TextEncoding::utf8);
}

std::string_view AliasRecords::header() const { return format_ == OutputFormat::csv ? "alias,lead,tail\r\n" : ""; }

void AliasRecords::append(std::string& out, const AliasWords& alias) {
    lead_.clear();
    tail_.clear();
    appendShownUtf8(lead_, alias.lead, encoding_);
    appendShownUtf8(tail_, alias.tail, encoding_);
    whole_ = lead_;
    whole_ += delimiter_;
    whole_ += tail_;
    if (format_ == OutputFormat::csv) {
        appendCsvField(out, whole_);
        out += ',';
        appendCsvField(out, lead_);
        out += ',';
        appendCsvField(out, tail_);
        out += "\r\n";
        return;
    }
    out += "{\"alias\":";
    appendJsonString(out, whole_);
    out += ",\"lead\":";
    appendJsonString(out, lead_);
    out += ",\"tail\":";
    appendJsonString(out, tail_);
    out += "}\n";
}

}  // namespace keldo
